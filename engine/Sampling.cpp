#include "engine/Sampling.h"

#include "platform/RecordOrder.h"

namespace lexi {

CaseSampler::CaseSampler(uint32_t seed) : seed_(seed), state_(seed) {}

uint32_t CaseSampler::Random(uint32_t range) {
  if (range == 0) return 0;
  // SplitMix64: small, fast and well mixed; the same on every platform.
  state_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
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
