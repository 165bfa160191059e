#pragma once
// Integer arithmetic coder with static models, used to store the thesaurus
// database's index words, pointer counts and synset headers. L and H are
// 32-bit, the range product is taken in 64 bits, and bits go out most
// significant first into a zero-filled buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lexi {

// A static model: for each context (the previous symbol) a row of cumulative
// frequencies q[0..n] with q[0] = T <= 65535, decreasing, q[n] = 0; symbol s
// owns [q[s+1], q[s]). A one-row model ignores its context.
struct ArithModel {
  const uint16_t* values;
  int rows;
  int width;  // n + 1 values a row

  int SymbolCount() const { return width - 1; }
  const uint16_t* Row(int context) const;
};

struct ArithEncoderState {
  uint32_t low = 0;
  uint32_t high = 0xFFFFFFFF;
  uint64_t pending = 0;
  size_t bitPos = 0;  // next bit to write: byte bitPos / 8, bit 7 - bitPos % 8
};

// Codes symbols[1..] each in the context of the symbol before it (symbols[0]
// is only a context). `out` grows zero-filled as needed. Returns the index of
// the byte holding the current bit position. A symbol outside the model
// throws std::out_of_range.
size_t ArithEncode(const ArithModel& model, std::span<const uint8_t> symbols, std::vector<uint8_t>& out,
                   ArithEncoderState& state);
// Ends the code. `out` is resized to the code's length: the index of the byte
// holding the current bit position plus one (a code ending on a byte boundary
// counts the following zero byte). Returns that index.
size_t ArithFlush(std::vector<uint8_t>& out, ArithEncoderState& state);

// Decoder over a fixed input; bytes past its end read as zero.
struct ArithDecoderState {
  explicit ArithDecoderState(std::span<const uint8_t> input);
  std::span<const uint8_t> in;
  uint32_t low = 0;
  uint32_t high = 0xFFFFFFFF;
  uint32_t code = 0;
  size_t bitPos = 32;  // the first four bytes are in `code`
  int NextBit();
};

inline constexpr int kNoSymbol = -1;

// Decodes symbols into `out`, starting in `context`. Stops at `endSymbol`
// (not stored), at `stopSymbol` (stored), or when `out` is full. Returns the
// number of symbols stored.
size_t ArithDecode(const ArithModel& model, ArithDecoderState& state, int context, std::span<uint8_t> out,
                   int endSymbol, int stopSymbol = kNoSymbol);

}  // namespace lexi
