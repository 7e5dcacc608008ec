#!/usr/bin/env bash
# Builds the curve file fuzzer (clang, libFuzzer, AddressSanitizer + UBSan) into ./build-fuzz and
# runs it for a bounded time on the factory shapes saved as curve files and the curve fixtures.
#   scripts/fuzz-curves.sh [seconds]
# Crashing, timed-out and slow inputs land in build-fuzz/CurveFileFuzz-artifacts/; copy each into
# tests/data/curves/fuzz/, where CurveFilesTest.FuzzRegressionInputsLoadOrFailCleanly feeds them all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz
seeds="$build/curve-seeds"
corpus="$build/CurveFileFuzz-corpus"
artifacts="$build/CurveFileFuzz-artifacts"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWENDLE_FUZZ=ON -DWENDLE_SANITIZE=ON -DWENDLE_BUILD_TESTS=OFF -DWENDLE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target CurveFileFuzz -j4

rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/fuzz/CurveFileFuzz" --write-seeds="$seeds"
cp tests/data/curves/*.orwendle tests/data/curves/fuzz/* "$seeds/" 2>/dev/null || true

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The corpus directory comes first: new interesting inputs are written there, not into the seeds.
"$build/fuzz/CurveFileFuzz" "$corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -report_slow_units=2 -max_len=65536 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/"
