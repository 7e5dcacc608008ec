#!/usr/bin/env bash
# Builds the plug-in and renders a short musical demo through it: eight seconds of sustained chords
# (Am - F - C - G, one per bar at 120 bpm) with a four-on-the-floor kick, written as 32-bit WAV files
# into the folder given as the first argument (default: the repository's root):
#   demo-dry.wav        chords and kick, the plug-in bypassed: the reference
#   demo-pump.wav       the chords pumped in tempo by the default curve (host tempo, synced)
#   demo-sidechain.wav  the chords ducked by the kick itself on the sidechain
# In both processed files the dry kick is added after the plug-in, so the pumping is heard against it.
set -euo pipefail
cd "$(dirname "$0")/.."
outdir="${1:-.}"
mkdir -p "$outdir"

scripts/install-deps.sh
scripts/build.sh

bundle="build/OrvoWendle_artefacts/Release/VST3/Orvo Wendle.vst3"
host="build/tools/host/wendle-host_artefacts/Release/wendle-host"

common=(--gen chords --bpm 120 --seconds 8 --mix-gen kick --mix-gain -6)

# Depth 0.5 cuts the chords by 25 dB under each kick: the level is -100 * depth^2 dB at the curve's
# floor, so 0.9 would be silence for half of every beat, a gate rather than a pump.
"$host" render "$bundle" "${common[@]}" --bypass --out "$outdir/demo-dry.wav"

# The mid band plays the default curve once per quarter note, locked to the host position: each beat
# ducks and swells back.
"$host" render "$bundle" "${common[@]}" --playing --set wendle_depth_mid=0.5 --out "$outdir/demo-pump.wav"

# The classic sidechain duck: the kick on the sidechain restarts the curve, played once per hit
# (Envelope). Sensitivity 0.25 fires once on every kick: at the default 0.5 the kick's falling pitch
# fires the detector again within the hit, and much lower misses some hits.
"$host" render "$bundle" "${common[@]}" --sc-gen kick \
    --set wendle_trigger_mid=Transient --set "sc_source_mid=External Sidechain" \
    --set wendle_env_mode_mid=Envelope --set sc_sensitivity_mid=0.25 \
    --set wendle_depth_mid=0.5 --out "$outdir/demo-sidechain.wav"

echo
echo "Rendered:"
for f in demo-dry demo-pump demo-sidechain; do
    echo "  $(realpath "$outdir/$f.wav")"
done
echo "Plug-in bundle: $(realpath "$bundle")"
echo "To use it in a DAW: mkdir -p ~/.vst3 && cp -r \"$(realpath "$bundle")\" ~/.vst3/"
