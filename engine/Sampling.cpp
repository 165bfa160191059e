/*
 * Draws the skips of case sampling from the class's own SplitMix64, seeded once at construction.
 * Random scales a 64-bit draw onto a range, NextSkip asks for twice the skip size, and Skip moves
 * a cursor that far.
 */
#include "engine/Sampling.h"

#include "platform/RecordOrder.h"

namespace lexi {

CaseSampler::CaseSampler(uint32_t seed) : seed_(seed), rng_(seed) {}

uint32_t CaseSampler::Random(uint32_t range) {
  if (range == 0) return 0;
  const uint64_t z = rng_.Next();
  // Multiply-shift maps the high 32 bits onto the range without a modulo.
  return static_cast<uint32_t>(((z >> 32) * uint64_t{range}) >> 32);
}

uint32_t CaseSampler::NextSkip(int skipSize) {
  const uint32_t n = skipSize < 1 ? 1u : static_cast<uint32_t>(skipSize);
  return Random(2 * n);
}

bool CaseSampler::Skip(RecordCursor& cursor, int skipSize) {
  for (uint32_t skip = NextSkip(skipSize); skip > 0; --skip)
    if (!cursor.Next()) return false;
  return !cursor.Eof();
}

}  // namespace lexi
