/*
 * Holds a rolling tail of quiet samples until one exceeds kThreshold, then hands later pieces
 * through untouched until nextUtterance.
 */
#include "speech/espeak/leading_silence.h"

#include <algorithm>
#include <cstdlib>

namespace tarvika {

std::span<const std::int16_t> LeadingSilence::pass(std::span<const std::int16_t> piece)
{
    if (!silent_) return piece;
    const auto loud = std::find_if(piece.begin(), piece.end(), [](std::int16_t s) { return std::abs(s) > kThreshold; });
    kept_.insert(kept_.end(), piece.begin(), loud);
    // At 22050 Hz keep_ is 22, so 500 quiet samples shrink to their last 22.
    if (kept_.size() > keep_) kept_.erase(kept_.begin(), kept_.end() - static_cast<std::ptrdiff_t>(keep_));
    if (loud == piece.end()) return {};
    silent_ = false;
    kept_.insert(kept_.end(), loud, piece.end());
    return kept_;
}

void LeadingSilence::nextUtterance()
{
    silent_ = true;
    kept_.clear();
}

}  // namespace tarvika
