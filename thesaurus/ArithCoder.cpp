/*
 * Codes symbol strings with an integer arithmetic coder whose static models give each symbol's
 * interval in the context of the symbol before it. Encoder and decoder share Narrow and
 * Renormalise, so both shrink [low, high] by identical integer steps. The encoder writes settled
 * bits and holds underflow steps as pending bits; the decoder shifts input bits into `code` at the
 * same moments. A code is one or more ArithEncode calls on one state, then ArithFlush.
 */
#include "thesaurus/ArithCoder.h"

#include <stdexcept>

namespace lexi {

const uint16_t* ArithModel::Row(int context) const {
  if (rows == 1) return values;
  if (context < 0 || context >= rows) throw std::out_of_range("arithmetic model context out of range");
  return values + static_cast<size_t>(context) * static_cast<size_t>(width);
}

namespace arith_detail {

void PutBit(std::vector<uint8_t>& out, ArithEncoderState& s, int bit) {
  size_t byte = s.bitPos / 8;
  // New bytes start at zero, so a 0 bit writes nothing and a 1 bit is ORed in, most significant
  // first.
  if (out.size() <= byte) out.resize(byte + 1, 0);
  if (bit) out[byte] |= static_cast<uint8_t>(0x80u >> (s.bitPos % 8));
  ++s.bitPos;
}

// A bit followed by the pending opposite bits.
void EmitBit(std::vector<uint8_t>& out, ArithEncoderState& s, int bit) {
  PutBit(out, s, bit);
  for (; s.pending > 0; --s.pending) PutBit(out, s, !bit);
}

// The interval of symbol `sym` in `row`, applied to [low, high].
void Narrow(const uint16_t* row, int sym, uint32_t& low, uint32_t& high) {
  uint64_t total = row[0];
  uint64_t range = static_cast<uint64_t>(high) - low;
  // high is set first because it still needs the old low. Example: low 0, high 0xFFFFFFFF, row
  // {10, 6, 0} and symbol 0 give high = 0xFFFFFFFE and low = 0xFFFFFFFF * 6 / 10 = 0x99999999.
  high = static_cast<uint32_t>(low + range * row[sym] / total - 1);
  low = static_cast<uint32_t>(low + range * row[sym + 1] / total);
}

enum class Step { Zero, One, Underflow };

// Shifts settled bits out of [low, high]: a 0 bit, a 1 bit, or an underflow
// step (the pending case); `onStep` is told which before the doubling.
template <class OnStep>
void Renormalise(uint32_t& low, uint32_t& high, OnStep onStep) {
  for (;;) {
    if (high < 0x80000000u) {
      onStep(Step::Zero);
    } else if (low >= 0x80000000u) {
      onStep(Step::One);
    } else if (low >= 0x40000000u && high < 0xC0000000u) {
      onStep(Step::Underflow);
      // Moving both ends down a quarter before the doubling keeps them within 32 bits while the
      // interval straddles the middle.
      low -= 0x40000000u;
      high -= 0x40000000u;
    } else {
      return;
    }
    high = 2 * high + 1;
    low = 2 * low;
  }
}

}  // namespace arith_detail

size_t ArithEncode(const ArithModel& model, std::span<const uint8_t> symbols, std::vector<uint8_t>& out,
                   ArithEncoderState& s) {
  for (size_t i = 1; i < symbols.size(); ++i) {
    int sym = symbols[i];
    if (sym >= model.SymbolCount()) throw std::out_of_range("symbol outside the arithmetic model");
    arith_detail::Narrow(model.Row(symbols[i - 1]), sym, s.low, s.high);
    arith_detail::Renormalise(s.low, s.high, [&](arith_detail::Step step) {
      if (step == arith_detail::Step::Underflow)
        ++s.pending;
      else
        arith_detail::EmitBit(out, s, step == arith_detail::Step::One ? 1 : 0);
    });
  }
  return s.bitPos / 8;
}

size_t ArithFlush(std::vector<uint8_t>& out, ArithEncoderState& s) {
  // Raising the pending count makes the final bit be followed by one more opposite bit than the
  // underflow steps left pending.
  ++s.pending;
  arith_detail::EmitBit(out, s, s.low >= 0x40000000u ? 1 : 0);
  size_t last = s.bitPos / 8;
  out.resize(last + 1, 0);
  return last;
}

ArithDecoderState::ArithDecoderState(std::span<const uint8_t> input) : in(input) {
  for (size_t i = 0; i < 4; ++i) code = (code << 8) | (i < in.size() ? in[i] : 0u);
}

int ArithDecoderState::NextBit() {
  size_t byte = bitPos / 8;
  int bit = byte < in.size() ? (in[byte] >> (7 - bitPos % 8)) & 1 : 0;
  ++bitPos;
  return bit;
}

size_t ArithDecode(const ArithModel& model, ArithDecoderState& s, int context, std::span<uint8_t> out,
                   int endSymbol, int stopSymbol) {
  size_t n = 0;
  while (n < out.size()) {
    const uint16_t* row = model.Row(context);
    uint64_t range = static_cast<uint64_t>(s.high) - s.low;
    if (range == 0) break;  // cannot happen with a model whose symbols are all at least 1 wide
    uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(s.code - s.low)) + 1;
    // target scales the code's place in the interval to the row's total; the loop takes the first
    // symbol whose lower bound row[sym + 1] is at most target, else the last symbol.
    uint16_t target = static_cast<uint16_t>((offset * row[0] - 1) / range);
    int sym = 0;
    while (sym < model.SymbolCount() - 1 && target < row[sym + 1]) ++sym;
    arith_detail::Narrow(row, sym, s.low, s.high);
    arith_detail::Renormalise(s.low, s.high, [&](arith_detail::Step step) {
      if (step == arith_detail::Step::Underflow) s.code -= 0x40000000u;
      // code follows every shift of low and high, taking one new input bit per doubling.
      s.code = 2 * s.code + static_cast<uint32_t>(s.NextBit());
    });
    if (sym == endSymbol) break;
    out[n++] = static_cast<uint8_t>(sym);
    if (sym == stopSymbol) break;
    context = sym;
  }
  return n;
}

}  // namespace lexi
