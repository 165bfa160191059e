// Packed synset texts and the index keys of the installed WordNet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "thesaurus/SynsetText.h"
#include "thesaurus/ThesaurusItems.h"
#include "thesaurus/ThesaurusModels.h"
#include "thesaurus/WordMorpher.h"

namespace lexi {
namespace synset_text_test {

// If a file here is missing, DataLines returns an empty list, and the tests that read WordNet then
// fail on their counts rather than on an open error.
const std::string kWordNet = "/usr/share/wordnet/";
// These are the suffixes of the data.* and index.* files, one per part of speech, in the order the
// loops visit them.
const char* const kPos[] = {"noun", "verb", "adj", "adv"};

// Keeps every line of the named file except those beginning with two spaces, as WordNet's header
// lines do.
std::vector<std::string> DataLines(const std::string& file) {
  std::ifstream f(kWordNet + file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line))
    if (!line.starts_with("  ")) lines.push_back(line);
  return lines;
}

// The text of one data-file synset as the database generator writes it:
// members (adjective markers stripped, "_" as ";") separated by spaces,
// then " ;", the gloss and one space. The packer writes "`" as "'" and "_"
// as a space, so the generator writes them so in the first place.
std::string SynsetTextOf(const std::string& line) {
  // Everything before "| " is split into whitespace-separated tokens; with no bar, substr(0, npos)
  // takes the whole line.
  size_t bar = line.find("| ");
  std::istringstream head(line.substr(0, bar));
  std::string offset, lexFile, type, count;
  head >> offset >> lexFile >> type >> count;
  // The member count is hexadecimal in these lines, so "0a" gives 10 members.
  int n = std::stoi(count, nullptr, 16);
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string word, lexId;
    // Each member is followed by its lex id, which is read and dropped.
    head >> word >> lexId;
    // An adjective marker ends the word, so "ready(p)" becomes "ready" before underscores become
    // semicolons.
    for (const char* marker : {"(a)", "(p)", "(ip)"})
      if (word.ends_with(marker)) word.resize(word.size() - std::string_view(marker).size());
    for (char& c : word)
      if (c == '_') c = ';';
    // Members are joined by single spaces, with none before the first.
    text += (i ? " " : "") + word;
  }
  // Trailing spaces and CR are stripped from the gloss, so lines ending in CRLF give the same
  // text.
  std::string gloss = bar == std::string::npos ? "" : line.substr(bar + 2);
  while (!gloss.empty() && (gloss.back() == ' ' || gloss.back() == '\r')) gloss.pop_back();
  for (char& c : gloss) {
    if (c == '`') c = '\'';
    if (c == '_') c = ' ';
  }
  // For example, members "dog" and "domestic_dog" with the gloss "a member" give "dog domestic;dog
  // ;a member ".
  return text + " ;" + gloss + " ";
}

// Each byte becomes one char, so zero bytes stay in the string.
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace synset_text_test

// All 256 codes are checked: codes outside the ranges must have no fragment, and codes inside must
// have one between 2 characters and the range's longest length.
TEST(SynsetText, FragmentCodesCoverTheirRanges) {
  struct Range {
    int first, last;
    size_t longest;
  };
  // Each entry gives the first code, the last code (inclusive) and the longest fragment allowed.
  const Range ranges[] = {{1, 31, 3}, {35, 38, 2}, {60, 64, 3}, {66, 90, 4}, {91, 96, 3}, {123, 167, 12}, {168, 255, 2}};
  int fragments = 0;
  for (int code = 0; code < 256; ++code) {
    const char* frag = SynsetFragment(static_cast<uint8_t>(code));
    const Range* in = nullptr;
    for (const auto& r : ranges)
      if (code >= r.first && code <= r.last) in = &r;
    if (!in) {
      EXPECT_EQ(frag, nullptr) << code;
      continue;
    }
    ASSERT_NE(frag, nullptr) << code;
    size_t len = std::string_view(frag).size();
    EXPECT_GE(len, 2u) << code;
    EXPECT_LE(len, in->longest) << code;
    ++fragments;
  }
  // The range sizes are 31, 4, 5, 25, 6, 45 and 88, which sum to 204 codes with fragments.
  EXPECT_EQ(fragments, 31 + 4 + 5 + 25 + 6 + 45 + 88);
}

TEST(SynsetText, EscapesAndLiteralBytes) {
  // Capitals other than "A", "/", bytes above 127 are escaped; "_" and "`"
  // become a space and an apostrophe.
  std::string text = "Abraham_Lincoln `honest' Abe /x\xe9 ;100% #1 {ok} ";
  // Packed output ends in a zero byte, which the next line checks.
  std::vector<uint8_t> packed = PackSynsetString(text);
  EXPECT_EQ(packed.back(), 0);
  EXPECT_EQ(UnpackSynsetString(packed), "Abraham Lincoln 'honest' Abe /x\xe9 ;100% #1 {ok} ");
  std::string bytes = synset_text_test::Str(packed);
  // An escape is "/" followed by the byte itself, so finding each pair in the packed bytes shows
  // that byte was escaped.
  for (std::string escaped : {"/L", "//", "/\xe9", "/%", "/#", "/{", "/}"})
    EXPECT_NE(bytes.find(escaped), std::string::npos) << escaped;
  // "Abraham" and "Abe" keep their capital A literal.
  EXPECT_EQ(bytes.find("/A"), std::string::npos);
  // Packing refuses a zero byte inside the text, the same value that ends packed output.
  EXPECT_THROW(PackSynsetString(std::string("a\0b", 3)), std::invalid_argument);
}

TEST(SynsetText, UnpackStopsAtTheEndOfItsBytes) {
  // Each run must unpack to "aB": stopping at a zero byte, at the vector's end, and at a lone
  // trailing "/" with or without a zero after it.
  const std::vector<uint8_t> cases[] = {{'a', '/', 'B', 0, 'x'}, {'a', '/', 'B'}, {'a', '/', 'B', '/'}, {'a', '/', 'B', '/', 0, 'c'}};
  for (const auto& bytes : cases) EXPECT_EQ(UnpackSynsetString(bytes), "aB");
  // A fragment code expands; the output stops at 3000 characters.
  std::vector<uint8_t> codes(2000, 123);
  std::string one = SynsetFragment(123);
  EXPECT_EQ(UnpackSynsetString(std::vector<uint8_t>{123, 'q'}), one + "q");
  std::string big = UnpackSynsetString(codes);
  // The output is cut to exactly the cap, and its start still matches the fragment.
  EXPECT_EQ(big.size(), kMaxSynsetText);
  EXPECT_EQ(big.substr(0, one.size()), one);
}

// ASSERT stops at the first synset whose text does not survive the round trip.
TEST(SynsetText, EveryWordNetSynsetTextRoundTrips) {
  size_t synsets = 0, packedBytes = 0, textBytes = 0;
  for (const char* pos : synset_text_test::kPos) {
    for (const auto& line : synset_text_test::DataLines(std::string("data.") + pos)) {
      std::string text = synset_text_test::SynsetTextOf(line);
      std::vector<uint8_t> packed = PackSynsetString(text);
      ASSERT_EQ(UnpackSynsetString(packed), text);
      ++synsets;
      packedBytes += packed.size();
      textBytes += text.size();
    }
  }
  // This is the expected total over the four data files.
  EXPECT_EQ(synsets, 117659u);
  // Packing must save more than a quarter: 1000 text bytes must pack to fewer than 750.
  EXPECT_LT(packedBytes, textBytes * 3 / 4);  // the fragments pay their way
}

// Index lemmas that normalize to an empty key are skipped; every other key must encode to at least
// two bytes.
TEST(SynsetText, EveryWordNetKeyCodesToAtLeastTwoBytes) {
  size_t keys = 0;
  for (const char* pos : synset_text_test::kPos) {
    for (const auto& line : synset_text_test::DataLines(std::string("index.") + pos)) {
      // The lemma is the first space-delimited field of an index line.
      std::string key = NormalizeLookupWord(line.substr(0, line.find(' ')));
      if (key.empty()) continue;
      std::vector<uint8_t> code = EncodeIndexWord(key);
      ASSERT_GE(code.size(), 2u) << key;
      ++keys;
    }
  }
  EXPECT_GT(keys, 145000u);
}

}  // namespace lexi
