#include "engine/BandPlayer.h"

void BandPlayer::bindParameters (juce::AudioProcessorValueTreeState&, int) {}
void BandPlayer::prepare (double) {}
void BandPlayer::reset() {}
void BandPlayer::setTransport (bool, double, double) noexcept {}
void BandPlayer::retrigger() noexcept {}
bool BandPlayer::isTransientTriggered() const noexcept { return false; }
RateInfo BandPlayer::computeRate() const noexcept { return {}; }
double BandPlayer::getCurvePeriodSeconds() const noexcept { return 1.0; }
BlockSettings BandPlayer::computeBlockSettings() const noexcept { return {}; }
void BandPlayer::renderBlock (juce::AudioBuffer<float>&) noexcept {}
PlayheadSnapshot BandPlayer::getPlayheadSnapshot() const noexcept { return {}; }
