#!/usr/bin/env bash
# Builds the saved-state fuzzer (clang, libFuzzer, AddressSanitizer + UBSan) into ./build-fuzz and
# runs it for a bounded time on a seed corpus of real states and the hand-written state fixtures.
#   scripts/fuzz-state.sh [seconds]      (default 60)
# Crashing, timed-out and slow inputs land in build-fuzz/state-artifacts/; copy each into
# tests/data/state/fuzz/, where StateTest.FuzzRegressionInputsAreHandled feeds them all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz
seeds="$build/state-seeds"
corpus="$build/state-corpus"
artifacts="$build/state-artifacts"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWENDLE_FUZZ=ON -DWENDLE_SANITIZE=ON -DWENDLE_BUILD_TESTS=OFF -DWENDLE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target StateFuzz -j6

rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/fuzz/StateFuzz" --write-seeds="$seeds"
cp tests/data/state/*.xml "$seeds/"
if compgen -G "tests/data/state/fuzz/*" > /dev/null; then
    cp tests/data/state/fuzz/* "$seeds/"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The corpus directory comes first: new interesting inputs are written there, not into the seeds.
"$build/fuzz/StateFuzz" "$corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -report_slow_units=2 -max_len=262144 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/"
