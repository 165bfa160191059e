// Lookups on the thesaurus database generated at build time from WordNet,
// checked against an independent reading of WordNet's own files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "thesaurus/WWDatabase.h"
#include "thesaurus/WWError.h"

namespace lexi {
namespace thesaurus_database_test {

// An empty path stands for "no database", which SetUp turns into a failure for every test of the
// fixture.
std::filesystem::path BuiltDatabase() {
  auto path = ThesaurusDatabaseFile(LEXI_PROGRAM_DIR);
  return std::filesystem::exists(path) ? path : std::filesystem::path();
}

// A CSV field as Python's csv module writes it (minimal quoting).
std::string CsvField(const std::string& s) {
  // A field without comma, quote, CR or LF is returned bare; otherwise it is wrapped in quotes and
  // inner quotes are doubled, so a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::vector<std::string> ReadLines(const std::string& path) {
  // Binary mode avoids newline translation, so any CR stays part of the line and the comparison is
  // byte for byte.
  std::ifstream f(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

// Counts the reads of the database file.
struct CountingFile : WWFile {
  // The wrapped file takes every call after it is counted.
  std::unique_ptr<WWFile> inner;
  // The counter belongs to the test and must outlive this file.
  int* reads;
  uint64_t Size() const override { return inner->Size(); }
  // Every ReadAt counts as one read, whatever its size or offset.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override {
    ++*reads;
    return inner->ReadAt(offset, out);
  }
};

class BuiltDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(BuiltDatabase().empty()) << "the build did not generate DIru16.WWD"; }
};

TEST_F(BuiltDatabaseTest, LookupsReproduceWordNetLineForLine) {
  // The CSV's first line is a header; each later line is query, part of speech, word, gloss.
  const std::vector<std::string> expected =
      ReadLines(std::string(LEXI_SOURCE_DIR) + "/tests/thesaurus/data/thesaurus_lookups.csv");
  // Fewer lines than this would mean the expected data is not the full list.
  ASSERT_GT(expected.size(), 600u);
  TWWDatabase db(BuiltDatabase());
  // With morphology off, results come only from the query's own key.
  db.UseMorphology = false;
  // The header is copied as is, so only the result lines are compared.
  std::vector<std::string> got{expected.front()};
  std::set<std::string> seen;
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string query = expected[i].substr(0, expected[i].find(','));
    // A query is repeated on one line per result; only its first line runs the lookup, which emits
    // all of that query's lines.
    if (!seen.insert(query).second) continue;
    db.Lookup(query);
    const TWordLookup& r = db.Results();
    // A query with no results gives one line with "-" for the part of speech and an empty word and
    // gloss.
    if (r.Count() == 0) got.push_back(query + ",-,,");
    for (size_t k = 0; k < r.Count(); ++k)
      got.push_back(query + "," + std::to_string(r.SynsetAt(k).PartOfSpeech) + "," + CsvField(r.SynsetAt(k).Word) +
                    "," + CsvField(r.GlossAt(k)));
    // The selected entry must hold exactly as many synsets as were counted.
    EXPECT_EQ(r.Selected().synsets.size(), r.Count()) << query;
  }
  // The line counts must match first, so the indexed comparison below stays in range.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

// Lookups through the generated morphology lists, from WordNet's exception
// files and the generator's table of irregular verbs.
TEST_F(BuiltDatabaseTest, MorphologyListsAreFoundAndRead) {
  struct Case {
    const char* query;
    const char* word;
    int partOfSpeech;
    int form;
  };
  // "better" appears twice because both "good" and "well" must be reached from it.
  const Case cases[] = {
      {"geese", "goose", 0, kFormPlural},  {"went", "go", 1, kFormPast},
      {"better", "good", 2, kFormComparative}, {"better", "well", 2, kFormComparative},
      {"happiest", "happy", 2, kFormSuperlative}, {"swum", "swim", 1, kFormPastParticiple},
  };
  TWWDatabase db(BuiltDatabase());
  // A case passes when any result has the expected base word, part of speech and form code.
  for (const Case& c : cases) {
    db.Lookup(c.query);
    bool found = false;
    for (size_t k = 0; k < db.Results().Count(); ++k) {
      const TSynset& s = db.Results().SynsetAt(k);
      found = found || (s.Word == c.word && s.PartOfSpeech == c.partOfSpeech && s.FormCode == c.form);
    }
    EXPECT_TRUE(found) << c.query << " -> " << c.word;
  }
  const TWordMorpher& m = db.Morpher();
  EXPECT_EQ(m.InflectWord("be", kFormPast), "was");
  EXPECT_EQ(m.InflectWord("be", kFormPastParticiple), "been");
  EXPECT_EQ(m.InflectWord("swim", kFormPastParticiple), "swum");
  EXPECT_EQ(m.InflectWord("cut", kFormPast), "cut");
  EXPECT_EQ(m.InflectWord("begin", kFormPast), "began");
  struct Inflection {
    const char* base;
    int form;
    const char* inflected;
  };
  // Common verbs the field rule gets right by itself.
  const Inflection byRule[] = {
      {"go", kFormPast, "went"},       {"go", kFormPastParticiple, "gone"}, {"have", kFormPast, "had"},
      {"have", kFormThirdPerson, "has"}, {"do", kFormPast, "did"},         {"do", kFormPastParticiple, "done"},
      {"do", kFormThirdPerson, "does"}, {"take", kFormPastParticiple, "taken"}, {"see", kFormPast, "saw"},
      {"see", kFormPastParticiple, "seen"}, {"make", kFormPast, "made"},   {"think", kFormPast, "thought"},
  };
  for (const Inflection& i : byRule) EXPECT_EQ(m.InflectWord(i.base, i.form), i.inflected) << i.base << " " << i.form;
  // Regular rules: a final e takes only "r", and a final consonant is doubled before "ed".
  EXPECT_EQ(m.InflectWord("large", kFormComparative), "larger");
  EXPECT_EQ(m.InflectWord("stop", kFormPast), "stopped");
  std::vector<std::string> bases;
  int form = 0;
  // The base forms come back in upper case; the form output is not checked.
  m.VerbBaseForms("were", bases, form);
  EXPECT_EQ(bases, std::vector<std::string>{"BE"});
}

TEST_F(BuiltDatabaseTest, DogsSearchesTheKeyThenEachKindsBaseForm) {
  TWWDatabase db(BuiltDatabase());
  db.Lookup("");
  std::vector<std::tuple<std::string, unsigned, int>> calls;
  db.Open();
  // Here pos 1 and 2 are noun and verb, while TSynset::PartOfSpeech counts from 0, hence the "< 2"
  // check below.
  db.Index()->Search("dogs", true, [&](TIndexRec& e, unsigned pos) { calls.emplace_back(e.Word, pos, e.FormCode); });
  db.Close();
  // DOGS itself is no WordNet lemma; DOG is a noun and a verb.
  const std::vector<std::tuple<std::string, unsigned, int>> expected{{"DOG", 1u, kFormPlural},
                                                                     {"DOG", 2u, kFormThirdPerson}};
  EXPECT_EQ(calls, expected);

  db.Lookup("dogs");
  // The offset identifies a synset, so a second insert of the same offset fails the check.
  std::set<int64_t> offsets;
  for (size_t k = 0; k < db.Results().Count(); ++k) {
    const TSynset& s = db.Results().SynsetAt(k);
    EXPECT_TRUE(offsets.insert(s.Offset).second) << "a synset appears twice";
    EXPECT_EQ(s.Word, "dog");
    EXPECT_LT(s.PartOfSpeech, 2);
  }
  EXPECT_EQ(offsets.size(), 7u + 1u);  // WordNet 3.0: dog has 7 noun senses and 1 verb sense
}

TEST_F(BuiltDatabaseTest, ASynsetReachedThroughTwoCandidatesAppearsOnce) {
  // As a verb, AXES gives the candidates AXE and AX, two members of the
  // same synsets.
  TWWDatabase db(BuiltDatabase());
  // As a verb, "axes" reaches the chop synset through both candidates; it must be listed once.
  db.Lookup("axes");
  std::set<int64_t> offsets;
  int chops = 0;
  for (size_t k = 0; k < db.Results().Count(); ++k) {
    const TSynset& s = db.Results().SynsetAt(k);
    EXPECT_TRUE(offsets.insert(s.Offset).second);
    // The bool adds 0 or 1.
    chops += s.Gloss.starts_with("chop or split with an ax");
  }
  EXPECT_EQ(chops, 1);
}

TEST_F(BuiltDatabaseTest, TheSeventhBlockEvictsTheLeastRecentlyUsed) {
  int reads = 0;
  // The opener wraps each file the database opens in a CountingFile that shares this test's
  // counter.
  TWWDatabase db(BuiltDatabase(), [&](const std::filesystem::path& p) {
    auto f = std::make_unique<CountingFile>();
    f->inner = OpenWWFile(p);
    f->reads = &reads;
    return f;
  });
  db.Lookup("");
  std::vector<uint16_t> blocks;
  // Ten words are used so that at least seven distinct block keys turn up; repeated keys are
  // dropped.
  for (const char* w : {"DOG", "CAT", "HOUSE", "TREE", "RIVER", "MOUNTAIN", "ZEBRA", "APPLE", "QUICK", "LARGE"}) {
    const uint16_t b = *BlockKeyOf(w);
    if (std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
  }
  // Six blocks fill the cache and the seventh forces an eviction.
  ASSERT_GE(blocks.size(), 7u);
  TIndexLookup& index = *db.Index();
  db.Open();
  // A cache hit costs 0 reads and a miss costs 1; LoadBlock must succeed either way.
  auto readsFor = [&](uint16_t b) {
    const int before = reads;
    EXPECT_TRUE(index.LoadBlock(b));
    return reads - before;
  };
  // Six distinct blocks are each read once, with nothing evicted yet.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(readsFor(blocks[i]), 1);
  EXPECT_EQ(readsFor(blocks[0]), 0);  // cached; now the most recently used
  EXPECT_EQ(readsFor(blocks[6]), 1);  // evicts blocks[1]
  EXPECT_EQ(readsFor(blocks[0]), 0);
  // blocks[2] is still cached, since only blocks[1] was evicted.
  EXPECT_EQ(readsFor(blocks[2]), 0);
  // Reading blocks[1] again evicts blocks[3], now the least recently used: the order had become 3,
  // 4, 5, 6, 0, 2.
  EXPECT_EQ(readsFor(blocks[1]), 1);
  db.Close();

  // A lookup in a cached block reads only its synsets.
  db.UseMorphology = false;
  // The first lookup loads dog's block; the second finds it cached, so its only reads are one per
  // synset.
  db.Lookup("dog");
  reads = 0;
  db.Lookup("dog");
  EXPECT_EQ(reads, static_cast<int>(db.Results().Count()));
}

TEST_F(BuiltDatabaseTest, KeysWithoutABlockOrTooLongFindNothing) {
  TWWDatabase db(BuiltDatabase());
  db.Lookup("");
  db.Open();
  std::string missing;
  // Tries keys of the form Q, digit, letter, digit, Z until LoadBlock reports that a key has no
  // block.
  for (char a = 'A'; a <= 'Z' && missing.empty(); ++a)
    for (char b = '0'; b <= '9' && missing.empty(); ++b) {
      std::string w = std::string("Q") + b + a + b + "Z";
      if (!db.Index()->LoadBlock(*BlockKeyOf(w))) missing = w;
    }
  db.Close();
  ASSERT_FALSE(missing.empty());
  // The three queries are a key without a block, a 300-character key, and "--"; each must return
  // nothing without throwing.
  for (const std::string& w : {missing, std::string(300, 'a'), std::string("--")}) {
    EXPECT_NO_THROW(db.Lookup(w)) << w;
    EXPECT_EQ(db.Results().Count(), 0u) << w;
  }
  // None of these lookups leaves the database open.
  EXPECT_FALSE(db.IsOpen());
}

}  // namespace thesaurus_database_test
}  // namespace lexi
