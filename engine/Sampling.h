#pragma once
// Random sampling of cases: "Random sample: 1 out of: n" reads a record,
// then moves forward a random 0 to 2n - 1 records, so that on average one
// record in n is read. The word count, the key-word-in-context search and
// the phrase finder read the same sample: the generator is this class's
// own (never the C library's), and a sampler made with the same seed skips
// the same records.
//
// The caller skips first and then checks the record it reached (its cross
// values, its weight), and stops when a skip passes the last record.
#include <cstdint>

namespace lexi {

class RecordCursor;

// The project's own random generator (SplitMix64): the same numbers on
// every platform and compiler for a given seed, never the C library's.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1): the top 53 bits of Next() times 2^-53.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

class CaseSampler {
 public:
  // seed: UiServices::RandomSeed() for a new sample, the kept SampleSeed to
  // read the same sample again.
  explicit CaseSampler(uint32_t seed);

  // The seed this sampler started from.
  uint32_t SampleSeed() const { return seed_; }

  // A number from 0 to range - 1 (0 when range is 0).
  uint32_t Random(uint32_t range);

  // The number of records to move forward before the next record is read:
  // Random(2 x skipSize); skipSize below 1 counts as 1.
  uint32_t NextSkip(int skipSize);

  // Moves the cursor forward NextSkip(skipSize) records. False when the
  // cursor passed the last record (it is then at the end).
  bool Skip(RecordCursor& cursor, int skipSize);

 private:
  uint32_t seed_;
  SplitMix64 rng_;
};

}  // namespace lexi
