/*
 * Start fixes the view to sway about and draws random directions; each Tick then moves both
 * offsets one step, turning at their limits and drawing a fresh direction at 0.
 */
#include "maps/ChartAnimation.h"

#include <cstdlib>

namespace lexi {

void ChartSway::Start(int rotation, int elevation, SplitMix64& random) {
  rotation0_ = rotation;
  elevation0_ = elevation;
  rotationOffset_ = elevationOffset_ = 0;
  rotationLimit_ = 13;
  rotationDirection_ = RandomDirection(random);
  elevationDirection_ = RandomDirection(random);
}

void ChartSway::Tick(SplitMix64& random) {
  if (std::abs(rotationOffset_) >= rotationLimit_) {
    rotationDirection_ = -rotationDirection_;
    // The first swing turns at 13; from the first turn on, the limit is 25.
    rotationLimit_ = 25;
  }
  rotationOffset_ += rotationDirection_;
  // A fresh direction at 0 may keep the same way, crossing to the other side.
  if (rotationOffset_ == 0) rotationDirection_ = RandomDirection(random);
  if (std::abs(elevationOffset_) >= 25) elevationDirection_ = -elevationDirection_;
  elevationOffset_ += elevationDirection_;
  if (elevationOffset_ == 0) elevationDirection_ = RandomDirection(random);
}

}  // namespace lexi
