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
  uint64_t state_;
};

}  // namespace lexi
