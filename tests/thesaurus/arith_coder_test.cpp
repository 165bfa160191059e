// The arithmetic coder and the coded items of the thesaurus database.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "thesaurus/ArithCoder.h"
#include "thesaurus/ThesaurusItems.h"
#include "thesaurus/ThesaurusModels.h"

namespace lexi {
namespace arith_coder_test {

// Each pair of hex digits becomes one byte and an odd last digit is ignored, so "0aff" gives
// {0x0A, 0xFF}.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Reads whitespace-separated integers until the first non-number and keeps each one's low byte, so
// "1 2 3" gives {1, 2, 3}.
std::vector<uint8_t> Numbers(const std::string& text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  int v;
  while (in >> v) out.push_back(static_cast<uint8_t>(v));
  return out;
}

struct CodeRow {
  std::string kind, input;
  std::vector<uint8_t> code;
};

// The row is split at its first and last commas, so the input column may itself contain commas.
// For example, "word,AB,0102" gives kind "word", input "AB" and code {1, 2}.
std::vector<CodeRow> ReadCodes() {
  std::ifstream f(std::string(LEXI_SOURCE_DIR) + "/tests/thesaurus/data/arith_codes.csv");
  std::vector<CodeRow> rows;
  std::string line;
  std::getline(f, line);  // header
  while (std::getline(f, line)) {
    size_t a = line.find(','), b = line.rfind(',');
    rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), FromHex(line.substr(b + 1))});
  }
  return rows;
}

// The 36 characters are the digits followed by the uppercase letters, the alphabet the index-word
// model codes.
std::string RandomWord(std::mt19937& rng, size_t length) {
  static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string w;
  for (size_t i = 0; i < length; ++i) w.push_back(alphabet[rng() % alphabet.size()]);
  return w;
}

}  // namespace arith_coder_test

using arith_coder_test::Numbers;

// Each row is a cumulative table that ends at 0 and falls strictly at each step, so every symbol
// keeps a nonzero share of the range.
TEST(ThesaurusModels, RowsAreValidCumulativeFrequencies) {
  struct Shape {
    const ArithModel& model;
    int rows, width;
  };
  for (const Shape& s : {Shape{HeaderTypeModel(), 13, 14}, Shape{PairModel(), 1, 29}, Shape{CountModel(), 1, 129},
                         Shape{WordModel(), 44, 45}}) {
    ASSERT_EQ(s.model.rows, s.rows);
    ASSERT_EQ(s.model.width, s.width);
    for (int r = 0; r < s.rows; ++r) {
      const uint16_t* q = s.model.Row(r);
      EXPECT_EQ(q[s.width - 1], 0);
      for (int i = 0; i + 1 < s.width; ++i) EXPECT_GT(q[i], q[i + 1]) << "row " << r << " symbol " << i;
    }
  }
  // The count model's end symbol and a count of 1 take most of the range.
  const uint16_t* counts = CountModel().Row(0);
  EXPECT_GT(counts[1] - counts[2], counts[0] / 2);
}

// Twelve distinct types with 11 the largest means the types are exactly 0 to 11, provided none is
// negative.
TEST(ThesaurusModels, PointerSymbolsMapOntoTwelveTypes) {
  std::set<std::string> symbols;
  std::set<int> types;
  for (const auto& m : PointerTypeMap()) {
    symbols.insert(m.symbol);
    types.insert(m.type);
  }
  EXPECT_EQ(symbols.size(), 26u);
  EXPECT_EQ(types.size(), 12u);
  EXPECT_EQ(*types.rbegin(), 11);
}

// Each row's kind picks the coder, and header inputs are written as "types|pairs". The per-kind
// totals catch a truncated or partly read data file.
TEST(ArithCoder, CodesEqualTheIndependentPythonCoder) {
  auto rows = arith_coder_test::ReadCodes();
  std::map<std::string, int> kinds;
  for (const auto& row : rows) {
    ++kinds[row.kind];
    if (row.kind == "word") {
      EXPECT_EQ(EncodeIndexWord(row.input), row.code) << row.input;
      EXPECT_EQ(DecodeIndexWord(row.code), row.input);
    } else if (row.kind == "counts") {
      auto counts = Numbers(row.input);
      EXPECT_EQ(EncodePointerCounts(counts), row.code) << row.input;
      EXPECT_EQ(DecodePointerCounts(row.code), counts);
    } else {
      size_t bar = row.input.find('|');
      auto types = Numbers(row.input.substr(0, bar)), pairs = Numbers(row.input.substr(bar + 1));
      EXPECT_EQ(EncodeSynsetHeader(types, pairs), row.code) << row.input;
      SynsetHeader h = DecodeSynsetHeader(row.code);
      EXPECT_EQ(h.types, types);
      EXPECT_EQ(h.pairs, pairs);
    }
  }
  EXPECT_EQ(kinds["word"], 500);
  EXPECT_EQ(kinds["counts"], 200);
  EXPECT_EQ(kinds["header"], 200);
}

// Decoding must ignore whatever follows the code. Tails 0 to 2 append six zero, 0xFF or random
// bytes, and tail 3 appends nothing; lengths 1 + i % 30 cover words of 1 to 30 characters.
TEST(ArithCoder, WordsRoundTripWhateverFollowsTheCode) {
  std::mt19937 rng(66);
  for (int i = 0; i < 600; ++i) {
    std::string word = arith_coder_test::RandomWord(rng, 1 + i % 30);
    std::vector<uint8_t> code = EncodeIndexWord(word);
    ASSERT_GE(code.size(), 2u);
    for (int tail = 0; tail < 4; ++tail) {
      std::vector<uint8_t> bytes = code;
      for (int k = 0; k < 6; ++k)
        bytes.push_back(tail == 0 ? 0 : tail == 1 ? 0xFF : static_cast<uint8_t>(rng()));
      if (tail == 3) bytes = code;  // nothing after the code: reads zeros
      EXPECT_EQ(DecodeIndexWord(bytes), word) << "tail " << tail;
    }
  }
}

// Encoding no types must decode to empty types and pairs even when noise bytes follow. The random
// headers carry two pair values per type plus one stray trailing byte, and a single type with a
// single pair value is refused.
TEST(ArithCoder, HeaderRoundTripsAndWithoutTypesReadsNoPairs) {
  std::vector<uint8_t> none = EncodeSynsetHeader({}, {});
  std::vector<uint8_t> noisy = none;
  noisy.insert(noisy.end(), {0xFF, 0x13, 0x77, 0xFF});
  for (const auto& bytes : {none, noisy}) {
    SynsetHeader h = DecodeSynsetHeader(bytes);
    EXPECT_TRUE(h.types.empty());
    EXPECT_TRUE(h.pairs.empty());
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> types, pairs;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 40); k < n; ++k) {
      types.push_back(static_cast<uint8_t>(rng() % 12));
      pairs.push_back(static_cast<uint8_t>(rng() % 28));
      pairs.push_back(static_cast<uint8_t>(rng() % 28));
    }
    std::vector<uint8_t> code = EncodeSynsetHeader(types, pairs);
    code.push_back(static_cast<uint8_t>(rng()));
    SynsetHeader h = DecodeSynsetHeader(code);
    EXPECT_EQ(h.types, types);
    EXPECT_EQ(h.pairs, pairs);
  }
  EXPECT_THROW(EncodeSynsetHeader(std::vector<uint8_t>{1}, std::vector<uint8_t>{1}), std::invalid_argument);
}

// Symbol 0 frames the word at both ends, and c - 47 maps '0' to 1 and 'Z' to 43. Only codes whose
// bit position lands exactly on a byte boundary are checked, in up to 5000 tries until five are
// found. Their last byte lies just past the written bits and must be 0.
TEST(ArithCoder, CodeEndingOnAByteBoundaryCountsTheNextByte) {
  std::mt19937 rng(3);
  int found = 0;
  for (int i = 0; i < 5000 && found < 5; ++i) {
    std::string word = arith_coder_test::RandomWord(rng, 1 + rng() % 12);
    std::vector<uint8_t> symbols{0};
    for (char c : word) symbols.push_back(static_cast<uint8_t>(c - 47));
    symbols.push_back(0);
    std::vector<uint8_t> out;
    ArithEncoderState state;
    ArithEncode(WordModel(), symbols, out, state);
    size_t last = ArithFlush(out, state);
    ASSERT_EQ(last, state.bitPos / 8);
    ASSERT_EQ(out.size(), last + 1);
    if (state.bitPos % 8 != 0) continue;
    ++found;
    EXPECT_EQ(out.back(), 0) << word;  // the following byte, never written
    EXPECT_EQ(EncodeIndexWord(word), out);
    EXPECT_EQ(DecodeIndexWord(out), word);
  }
  EXPECT_GT(found, 0);
}

// The limit of 3 cuts the counts after three values. The direct ArithDecode call stops once it has
// written 9, so n is 4 and the 4 and 1 after it are left undecoded.
TEST(ArithCoder, DecoderStopsAtFullOutputAndCallersStopSymbol) {
  std::vector<uint8_t> counts{1, 2, 3, 9, 4, 1};
  std::vector<uint8_t> code = EncodePointerCounts(counts);
  EXPECT_EQ(DecodePointerCounts(code, 3), std::vector<uint8_t>({1, 2, 3}));
  ArithDecoderState state(code);
  std::vector<uint8_t> out(10);
  size_t n = ArithDecode(CountModel(), state, ' ', out, 0, 9);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(n)), std::vector<uint8_t>({1, 2, 3, 9}));
  // Empty and garbage input decode within bounds.
  EXPECT_EQ(DecodeIndexWord({}), DecodeIndexWord(std::vector<uint8_t>{0, 0, 0, 0}));
  // Junk of 0 to 8 random bytes must still decode within the 255-character word limit and the
  // caller's limit of 16 types.
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> junk(rng() % 9);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    EXPECT_LE(DecodeIndexWord(junk).size(), 255u);
    EXPECT_LE(DecodeSynsetHeader(junk, 16).types.size(), 16u);
  }
}

// Lowercase letters lie outside the word model, and 200 lies past the count model's 128 symbols.
TEST(ArithCoder, SymbolsOutsideTheModelAreRefused) {
  EXPECT_THROW(EncodeIndexWord("abc"), std::out_of_range);
  EXPECT_THROW(EncodePointerCounts(std::vector<uint8_t>{200}), std::out_of_range);
}

}  // namespace lexi
