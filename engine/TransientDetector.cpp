#include "engine/TransientDetector.h"

std::pair<float, float> detectorBandEdges (float, float, double) noexcept { return { 20.0f, 20000.0f }; }

void TransientDetector::bindParameters (juce::AudioProcessorValueTreeState&, int) {}
void TransientDetector::prepare (double, int) {}
void TransientDetector::reset() {}
void TransientDetector::setRefractoryMs (float) noexcept {}
bool TransientDetector::process (const juce::AudioBuffer<float>&, bool, bool) noexcept { return false; }
DetectorMeterSnapshot TransientDetector::getMeterSnapshot() const noexcept { return {}; }
