// The synonym file reader on small files assembled byte by byte
// (tests/fixtures/speller/make_ths_fixtures.py), and on the ENGLISH.THS the
// build generates.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/SynonymFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

using Words = std::vector<std::string>;

std::unique_ptr<SynonymReader> Open(const std::string& fixture) {
  auto r = CreateSynonymReader();
  EXPECT_TRUE(OpenSynonymFile(*r, test::Fixture("speller/" + fixture)));
  return r;
}

TEST(SynonymFile, CaseOfTheQueryGivesTheCaseOfTheSynonyms) {
  auto r = Open("small.ths");
  const struct {
    const char* query;
    Words expected;
  } cases[] = {
      // "[" and "{" synonyms are skipped, LARGE listed twice appears once.
      {"big", {"great", "large"}},
      {"Big", {"Great", "Large"}},
      {"BIG", {"GREAT", "LARGE"}},
      {"car", {"auto"}},
      {"CAR", {"AUTO"}},
      {"great", {"big"}},  // a packed fragment in the headword
      // Words the file lacks, in any case: the search stops at another entry.
      {"bi", {}}, {"BI", {}}, {"Ca", {}}, {"cars", {}}, {"zebra", {}}, {"ZEBRA", {}}, {"A", {}},
      // An entry without synonyms holds a word that is only a synonym.
      {"large", {}}, {"auto", {}},
      {"", {}}, {"1big", {}}, {"[bulky", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSynonyms(*r, c.query), c.expected) << c.query;
}

TEST(SynonymFile, CaseMatching) {
  const struct {
    const char *word, *target, *expected;
  } cases[] = {
      {"big", "LARGE", "large"}, {"Big", "LARGE", "Large"}, {"bIg", "LARGE", "lArge"},
      {"BIG", "large", "LARGE"}, {"Bi", "LARGE", "Large"}, {"B", "LARGE", "LARGE"},
      {"big-Top", "ALL-OVER", "all-Over"},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchSynonymCase(c.word, c.target), c.expected) << c.word;
}

TEST(SynonymFile, BadFilesGiveNothing) {
  auto r = CreateSynonymReader();
  EXPECT_FALSE(OpenSynonymFile(*r, test::Fixture("speller/badsig.ths")));
  EXPECT_FALSE(OpenSynonymFile(*r, test::Fixture("speller/missing.ths")));
  EXPECT_TRUE(GetSynonyms(*r, "big").empty());
  const struct {
    const char *file, *query;
  } cases[] = {
      {"cut.ths", "big"},        // cut inside the record numbers
      {"badrecord.ths", "big"},  // a record number past the end
      {"badindex.ths", "big"},   // an index entry outside the file
      {"longword.ths", "car"},   // a headword over 21 characters
      {"toomany.ths", "big"},    // a count over 90
  };
  for (const auto& c : cases) {
    auto bad = Open(c.file);
    EXPECT_TRUE(GetSynonyms(*bad, c.query).empty()) << c.file;
    SynonymEntry e;
    FindSynonymEntry(*bad, e, c.query);
    EXPECT_EQ(e.Count, 0) << c.file;
  }
  // The entries before the damage still read.
  auto cut = Open("cut.ths");
  SynonymEntry e;
  FindSynonymEntry(*cut, e, "auto");
  EXPECT_EQ(e.Count, 0);
  auto idx = Open("badindex.ths");
  EXPECT_EQ(GetSynonyms(*idx, "car"), Words{"auto"});
}

// The generated file read back whole equals the generator's dump.
TEST(SynonymFile, GeneratedFileEqualsTheGeneratorsDump) {
  auto r = CreateSynonymReader();
  ASSERT_TRUE(OpenSynonymFile(*r, std::filesystem::path(LEXI_PROGRAM_DIR) / "ENGLISH.THS"));
  std::ifstream dump(LEXI_THS_DUMP);
  ASSERT_TRUE(dump);
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) lines.push_back(line);
  const std::vector<SynonymEntry> all = ReadAllSynonymEntries(*r);
  ASSERT_EQ(all.size(), lines.size());
  size_t withSynonyms = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    std::string text = all[i].Headword + "\t";
    for (size_t k = 0; k < all[i].Words.size(); ++k) text += (k ? " " : "") + all[i].Words[k];
    ASSERT_EQ(text, lines[i]) << i;
    if (all[i].Count == 0) continue;
    ++withSynonyms;
    // Every headword is found through the letter index.
    SynonymEntry found;
    FindSynonymEntry(*r, found, all[i].Headword);
    ASSERT_EQ(found.Headword, all[i].Headword);
  }
  EXPECT_GT(withSynonyms, 5000u);
}

// The synonyms of common words as WordNet's own browser lists their
// synsets (tools/make_synonym_sample.py).
TEST(SynonymFile, GeneratedFileMatchesWordNet) {
  auto r = CreateSynonymReader();
  ASSERT_TRUE(OpenSynonymFile(*r, std::filesystem::path(LEXI_PROGRAM_DIR) / "ENGLISH.THS"));
  const auto rows = test::ReadFixtureCsv("speller/wn_over_sample.csv");
  ASSERT_GE(rows.size(), 20u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(GetSynonyms(*r, row[0]), test::SplitFields(row[1], ' ')) << row[0];
  }
}

}  // namespace
}  // namespace lexi
