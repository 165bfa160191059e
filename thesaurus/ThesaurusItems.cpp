/*
 * Turns index words, pointer counts and synset headers into symbol sequences and runs them through
 * the arithmetic coder with the matching model, and decodes them back. Each encoder puts a
 * starting context symbol first, and each decoder passes that same symbol as its starting context.
 * Words and counts end with a terminating symbol. A header codes its types and its pairs with two
 * models into one stream and flushes once at the end.
 */
#include "thesaurus/ThesaurusItems.h"

#include <stdexcept>

#include "thesaurus/ArithCoder.h"
#include "thesaurus/ThesaurusModels.h"

namespace lexi {

namespace thesaurus_items {
// Subtracting 47 maps "/" to symbol 0, so the 0 pushed after the word stands for the closing "/";
// a character below "/" has no symbol and is rejected.
constexpr uint8_t kWordShift = 47;  // "/" codes as 0, the word's end
// The decoded word is written into a fixed buffer of this many symbols.
constexpr size_t kMaxWordLength = 255;
constexpr uint8_t kCountContext = ' ';

// Encodes all symbols with one model and flushes, so each item is a byte string of its own.
std::vector<uint8_t> Code(const ArithModel& model, const std::vector<uint8_t>& symbols) {
  std::vector<uint8_t> out;
  ArithEncoderState state;
  ArithEncode(model, symbols, out, state);
  ArithFlush(out, state);
  return out;
}
}  // namespace thesaurus_items

std::vector<uint8_t> EncodeIndexWord(std::string_view word) {
  // The leading 0 matches the context 0 that DecodeIndexWord starts from.
  std::vector<uint8_t> symbols{0};
  for (char c : word) {
    auto u = static_cast<uint8_t>(c);
    if (u < thesaurus_items::kWordShift) throw std::out_of_range("character outside the index word model");
    symbols.push_back(static_cast<uint8_t>(u - thesaurus_items::kWordShift));
  }
  symbols.push_back(0);
  return thesaurus_items::Code(WordModel(), symbols);
}

std::string DecodeIndexWord(std::span<const uint8_t> bytes) {
  uint8_t buf[thesaurus_items::kMaxWordLength];
  ArithDecoderState state(bytes);
  size_t n = ArithDecode(WordModel(), state, 0, buf, 0);
  std::string word(n, '\0');
  // Undoes the shift: "A" (65) was coded as 18 and becomes 65 again.
  for (size_t i = 0; i < n; ++i) word[i] = static_cast<char>(buf[i] + thesaurus_items::kWordShift);
  return word;
}

std::vector<uint8_t> EncodePointerCounts(std::span<const uint8_t> counts) {
  // A space starts the sequence as its context, as in DecodePointerCounts, and the trailing 0 ends
  // the list, so a count of 0 cannot be stored.
  std::vector<uint8_t> symbols{thesaurus_items::kCountContext};
  symbols.insert(symbols.end(), counts.begin(), counts.end());
  symbols.push_back(0);
  return thesaurus_items::Code(CountModel(), symbols);
}

std::vector<uint8_t> DecodePointerCounts(std::span<const uint8_t> bytes, size_t maxCounts) {
  // Sized to maxCounts as the decode limit, then shrunk to the number actually decoded.
  std::vector<uint8_t> counts(maxCounts);
  ArithDecoderState state(bytes);
  counts.resize(ArithDecode(CountModel(), state, thesaurus_items::kCountContext, counts, 0));
  return counts;
}

std::vector<uint8_t> EncodeSynsetHeader(std::span<const uint8_t> types, std::span<const uint8_t> pairs) {
  if (pairs.size() != 2 * types.size()) throw std::invalid_argument("a synset header needs two pair values a type");
  std::vector<uint8_t> out;
  ArithEncoderState state;
  // kHeaderEndSymbol frames the types: the first is the context, the last ends the list.
  std::vector<uint8_t> symbols{kHeaderEndSymbol};
  symbols.insert(symbols.end(), types.begin(), types.end());
  symbols.push_back(kHeaderEndSymbol);
  ArithEncode(HeaderTypeModel(), symbols, out, state);
  // With no types there are no pairs, so the pair model is skipped; DecodeSynsetHeader tests the
  // same condition.
  if (!types.empty()) {
    // The pairs restart from context 0 and carry no terminator: the decoder stops after twice as
    // many symbols as there are types.
    symbols.assign(1, 0);
    symbols.insert(symbols.end(), pairs.begin(), pairs.end());
    ArithEncode(PairModel(), symbols, out, state);
  }
  ArithFlush(out, state);
  return out;
}

SynsetHeader DecodeSynsetHeader(std::span<const uint8_t> bytes, size_t maxTypes) {
  SynsetHeader h;
  ArithDecoderState state(bytes);
  h.types.resize(maxTypes);
  // Both decodes share one decoder state, so the pair decode goes on where the type decode
  // stopped.
  h.types.resize(ArithDecode(HeaderTypeModel(), state, kHeaderEndSymbol, h.types, kHeaderEndSymbol));
  if (!h.types.empty()) {
    h.pairs.resize(2 * h.types.size());
    h.pairs.resize(ArithDecode(PairModel(), state, 0, h.pairs, kNoSymbol));
  }
  return h;
}

}  // namespace lexi
