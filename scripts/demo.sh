#!/usr/bin/env bash
# Builds the plug-in and renders a generated drum loop through it at 120 bpm, tempo-synced,
# into out.wav (or the path given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out.wav}"

scripts/install-deps.sh
scripts/build.sh

bundle="build/OrvoWendle_artefacts/Release/VST3/Orvo Wendle.vst3"
host="build/tools/host/wendle-host_artefacts/Release/wendle-host"

# The mid band plays its curve once per quarter note, locked to the host position: each beat
# ducks hard and swells back. Depth 0.9 makes the pumping plain to hear.
"$host" render "$bundle" --gen drums --bpm 120 --playing --seconds 8 \
    --set wendle_depth_mid=0.9 --out "$out"

echo
echo "Rendered: $(realpath "$out")"
echo "Plug-in bundle: $(realpath "$bundle")"
echo "To use it in a DAW: mkdir -p ~/.vst3 && cp -r \"$(realpath "$bundle")\" ~/.vst3/"
