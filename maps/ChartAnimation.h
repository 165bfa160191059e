#pragma once
// The slow sway of the 3-D maps' animated rotation, one step per timer
// tick: the rotation offset runs out to its limit (first 13, then 25) and
// back, the elevation offset to 25 and back, each taking a random
// direction whenever it passes 0.
#include "engine/Sampling.h"

namespace lexi {

class ChartSway {
 public:
  // Remembers the view it sways about; offsets 0, rotation limit 13.
  void Start(int rotation, int elevation, SplitMix64& random);
  void Tick(SplitMix64& random);
  int Rotation() const { return rotation0_ + rotationOffset_; }
  int Elevation() const { return elevation0_ + elevationOffset_; }
  int RotationOffset() const { return rotationOffset_; }
  int ElevationOffset() const { return elevationOffset_; }
  int RotationLimit() const { return rotationLimit_; }

 private:
  static int RandomDirection(SplitMix64& random) { return (random.Next() >> 63) ? 1 : -1; }
  int rotation0_ = 0, elevation0_ = 0;
  int rotationOffset_ = 0, elevationOffset_ = 0;
  int rotationDirection_ = 1, elevationDirection_ = 1;
  int rotationLimit_ = 13;
};

}  // namespace lexi
