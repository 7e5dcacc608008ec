#!/usr/bin/env bash
# Builds a saved-state fuzzer (clang, libFuzzer, AddressSanitizer + UBSan) into ./build-fuzz and
# runs it for a bounded time on a seed corpus of real states and the state fixtures.
#   scripts/fuzz-state.sh [seconds] [target]
# seconds: default 60. target: StateFuzz (default; a live processor loads and saves every input),
# StateXmlFuzz (the chunk reader alone, many times faster) or Vst3StateFuzz (every input goes to
# the VST3 component as a DAW hands back a chunk, through the wrapper's private-data trailer).
# Crashing, timed-out and slow inputs land in build-fuzz/<target>-artifacts/; copy each into
# tests/data/state/fuzz/, where StateTest.FuzzRegressionInputsAreHandled feeds them all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
target="${2:-StateFuzz}"
build=build-fuzz
seeds="$build/state-seeds"
corpus="$build/$target-corpus"
artifacts="$build/$target-artifacts"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWENDLE_FUZZ=ON -DWENDLE_SANITIZE=ON -DWENDLE_BUILD_TESTS=OFF -DWENDLE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target StateFuzz "$target" -j6

# Seeds: chunks of real states written by the processor, the hand-written state fixtures, and
# every input kept from earlier runs.
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/fuzz/StateFuzz" --write-seeds="$seeds"
if [ "$target" = Vst3StateFuzz ]; then
    "$build/fuzz/Vst3StateFuzz" --write-seeds="$seeds"
fi
cp tests/data/state/*.xml tests/data/state/fuzz/* "$seeds/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The corpus directory comes first: new interesting inputs are written there, not into the seeds.
"$build/fuzz/$target" "$corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -report_slow_units=2 -max_len=262144 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/"
