// The database generator on a small WordNet-format fixture, and the reader
// on damaged copies of its output.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"
#include "thesaurus/WWDatabase.h"
#include "thesaurus/WWError.h"

namespace lexi {
namespace thesaurus_fixture_db_test {

// This fixture folder is the generator's source, and the dictionary inside it is passed too.
const std::string kFixture = std::string(LEXI_SOURCE_DIR) + "/tests/thesaurus/data/wordnet";

// Reads 32 bits little-endian: bytes 01 02 00 00 give 0x201, that is 513.
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}
// Writes v little-endian, the inverse of Get32.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class FixtureDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test generates a fresh database into its own folder, so damaging a copy never affects
    // another test.
    path = dirs.root() / "DIru16.WWD";
    output = test::RunCommand(std::string(LEXI_MAKE_THESAURUS_DB) + " " + kFixture + " " + kFixture + "/en_US.dic " +
                              path.string());
    // The test treats "exit status" in the captured output as a failed generator run.
    ASSERT_EQ(output.find("exit status"), std::string::npos) << output;
    bytes = test::ReadBytes(path);
  }
  // Where the directory ends and the morphology lists begin.
  size_t MorphologyStart() const {
    // The directory offset is stored 36 bytes before the end; the directory has 256 buckets, each
    // a count byte plus that many 4-byte entries, so a count of 3 takes 13 bytes.
    size_t pos = Get32(bytes, bytes.size() - 36);
    for (int bucket = 0; bucket < 256; ++bucket) pos += 1 + 4 * static_cast<uint8_t>(bytes[pos]);
    return pos;
  }
  std::filesystem::path Write(const std::string& name, const std::string& content) const {
    return dirs.Write(name, content);
  }

  // dirs owns the folders; path is the generated file, output the generator's text, and bytes the
  // file's content.
  test::TestFolders dirs;
  std::filesystem::path path;
  std::string output;
  std::string bytes;
};

TEST_F(FixtureDatabaseTest, CapsTheLargeSynsetAndReadsEverySynset) {
  std::smatch m;
  // The generator reports how many of city's pointers it dropped, and the expectations below
  // depend on that number.
  ASSERT_TRUE(std::regex_search(output, m, std::regex("capped (\\d+) pointers of the synset \"city\""))) << output;
  const int capped = std::stoi(m[1]);
  EXPECT_GT(capped, 0);
  EXPECT_NE(output.find("23 synsets"), std::string::npos) << output;

  TWWDatabase db(path);
  db.UseMorphology = false;
  // The mixed-case query "City" still finds the synset whose word is "city".
  db.Lookup("City");
  ASSERT_EQ(db.Results().Count(), 1u);
  const TSynset& city = db.Results().SynsetAt(0);
  // The gloss after the pointers reads back whole only when the record
  // fits the 2048 bytes the reader takes.
  EXPECT_EQ(city.Gloss, "a large and densely populated urban area");
  EXPECT_EQ(city.Word, "city");
  EXPECT_EQ(city.Words, (std::vector<std::string>{"metropolis", "urban center"}));
  // For example, if 20 are capped, 680 pointers remain: the type-1 pointer first and 679 of type
  // 2.
  EXPECT_EQ(static_cast<int>(city.Pointers.size()), 700 - capped);
  // Instance hyponyms go first, from the end: the hypernym and the plain
  // hyponyms stay.
  EXPECT_EQ(city.Pointers.front().type, 1);
  int hyponyms = 0;
  for (const TSynsetPointer& p : city.Pointers) hyponyms += p.type == 2;
  EXPECT_EQ(hyponyms, 699 - capped);
  // 2048 / 3 is 682, the most pointers this check allows.
  EXPECT_LE(city.Pointers.size(), 2048u / 3);

  struct Case {
    const char* query;
    std::vector<std::string> glosses;
  };
  const Case cases[] = {
      {"dog", {"a member of the genus Canis; \"the dog barked all night\"", "a dull unattractive unpleasant girl or woman",
               "the brightest star", "go after with the intent to catch"}},
      {"new york", {"New York, New York City"}},
      {"good", {"having desirable or positive qualities",
                "(often used as a combining form) in a good or proper or satisfactory manner"}},
      {"happy", {"enjoying or showing or marked by joy or pleasure"}},
  };
  for (const Case& c : cases) {
    db.Lookup(c.query);
    std::vector<std::string> glosses;
    for (size_t k = 0; k < db.Results().Count(); ++k) glosses.push_back(db.Results().GlossAt(k));
    EXPECT_EQ(glosses, c.glosses) << c.query;
  }
  db.Lookup("dog");
  const TSynset& dog = db.Results().SynsetAt(0);
  // dog's first synset has two pointers; the second has type 7, comes from member 1, and points
  // into section 1.
  ASSERT_EQ(dog.Pointers.size(), 2u);
  EXPECT_EQ(dog.Pointers[1].type, 7);
  EXPECT_EQ(dog.Pointers[1].sourceWord, 1);
  EXPECT_EQ(db.SectionOf(dog.Pointers[1].target), 1);
}

TEST_F(FixtureDatabaseTest, MorphologyListsFromTheExceptionFilesAndTheDictionary) {
  TWWDatabase db(path);
  db.Lookup("");
  const TWordMorpher& m = db.Morpher();
  // Each entry starts with CR; noun entries are base form, then plural.
  EXPECT_EQ(m.NounExceptions(), "\rAX,AXES\rAXE,AXES\rAXIS,AXES\rCHILD,CHILDREN\rGOOSE,GEESE");
  // The verbs of the exception file, then the irregular verbs it lacks.
  EXPECT_TRUE(m.VerbExceptions().starts_with("\rBE,WAS,BEEN,BEING,IS\rBE,WERE,,,\rBE,,,,AM\rBE,,,,ARE"
                                           "\rCUT,CUT,CUT,CUTTING,\rGO,WENT,GONE,,\rSWIM,SWAM,SWUM,SWIMMING,"
                                           "\rBEAR,BORE,BORNE,,\rBEAT,BEAT,BEATEN,,"))
      << m.VerbExceptions();
  // Unlike the exception lists, this list and SuffixAdjectives end with a CR too.
  EXPECT_EQ(m.DoublingVerbs(), "\rCUT\rDOG\rSWIM\r");
  EXPECT_EQ(m.AdjectiveExceptions(), "\rGOOD,BETTER,BEST\rWELL,BETTER,BEST\rBIG,BIGGER,BIGGEST");
  // good has T only and big R only: both flags are required.
  EXPECT_EQ(m.SuffixAdjectives(), "\rHAPPI\rLARG\r");

  db.Lookup("geese");
  ASSERT_EQ(db.Results().Count(), 1u);
  EXPECT_EQ(db.Results().SynsetAt(0).FormCode, kFormPlural);
  db.Lookup("were");
  ASSERT_EQ(db.Results().Count(), 1u);
  EXPECT_EQ(db.Results().GlossAt(0), "have the quality of being");
  // A possessive with either an apostrophe or a backtick gives as many results as plain "dog".
  db.Lookup("Dog's");
  const size_t possessive = db.Results().Count();
  db.Lookup("dog`s");
  EXPECT_EQ(db.Results().Count(), possessive);
  db.Lookup("dog");
  EXPECT_EQ(db.Results().Count(), possessive);
}

TEST_F(FixtureDatabaseTest, DamagedFilesGiveDatabaseErrors) {
  const size_t size = bytes.size();
  // The code reads the index offset at trailer, the directory offset at trailer+4, and
  // kSectionCount 4-byte section starts from trailer+8.
  const size_t trailer = size - kTrailerSize;
  const size_t morphology = MorphologyStart();
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* fault;
  };
  const Case cases[] = {
      {"too short for a trailer", [](std::string& b) { b.resize(30); }, "ZozaDad index error"},
      {"truncated", [&](std::string& b) { b.resize(size - 100); }, "ZozaDad index error"},
      {"trailer past the end", [&](std::string& b) { Put32(b, trailer + 4, static_cast<uint32_t>(size + 10)); },
       "ZozaDad index error"},
      {"index offset past the end", [&](std::string& b) { Put32(b, trailer, 0xFFFFFF00u); }, "ZozaDad index error"},
      {"bucket count past the end",
       [&](std::string& b) {
         // The directory now starts one byte before the trailer, and its first count of 5 asks for
         // 20 bytes, with 255 buckets still to follow.
         b[trailer - 1] = 5;
         Put32(b, trailer + 4, static_cast<uint32_t>(trailer - 1));
       },
       "ZozaDad index error"},
      {"zero-length block",
       [&](std::string& b) {
         // Two entries of bucket 0 share an offset.
         size_t dir = Get32(b, trailer + 4);
         // Walks the buckets and, in the first with at least two blocks, copies the low three
         // bytes of its first entry over those of its second.
         for (int bucket = 0; bucket < 256; ++bucket, dir += 1 + 4 * static_cast<uint8_t>(b[dir]))
           if (static_cast<uint8_t>(b[dir]) >= 2) {
             for (int i = 1; i < 4; ++i) b[dir + 4 + static_cast<size_t>(i)] = b[dir + static_cast<size_t>(i)];
             return;
           }
         // FAIL returns only from the lambda, so the loop still runs this case.
         FAIL() << "no bucket with two blocks";
       },
       "ZozaDad index error"},
      {"offset beyond the sections",
       [&](std::string& b) {
         // Every section start becomes 4.
         for (int i = 0; i < kSectionCount; ++i) Put32(b, trailer + 8 + 4 * static_cast<size_t>(i), 4);
       },
       "Invalid database pointer"},
      {"morphology length beyond the file", [&](std::string& b) { Put32(b, morphology, 0x7FFFFFF0u); },
       "Damaged morphology data"},
  };
  for (const Case& c : cases) {
    std::string damaged = bytes;
    c.damage(damaged);
    // Each damaged copy goes to its own file named by the case index, and the error message must
    // name that file.
    const auto file = Write(std::string("damaged-") + std::to_string(&c - cases) + ".WWD", damaged);
    TWWDatabase db(file);
    // The second attempt checks that a failed lookup leaves the database closed and fails the same
    // way again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        // The first error ends the loop; the seven words give each kind of damage a lookup that
        // reaches it.
        for (const char* w : {"dog", "city", "swim", "good", "well", "village", "coop"}) db.Lookup(w);
        ADD_FAILURE() << c.name << ": no error";
      } catch (const EWWError& e) {
        EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.name << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << c.name << ": " << e.what();
      }
      EXPECT_FALSE(db.IsOpen()) << c.name;
    }
  }
  // Decoding an empty span throws.
  EXPECT_THROW(TIndexDiskRec().Decode(0x1234, {}), EWWError);
}

TEST_F(FixtureDatabaseTest, MissingFileAndRenamingWhileOpen) {
  // A missing file raises FileError, not EWWError, and the message names the file.
  TWWDatabase db(dirs.root() / "none.WWD");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      db.Lookup("dog");
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("none.WWD"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(db.IsOpen());
  }
  // After the failures, the name can still be changed, and lookups then work.
  db.SetFileName(path);
  db.Lookup("dog");
  EXPECT_GT(db.Results().Count(), 0u);
  db.Open();
  try {
    // SetFileName is refused while the database is open.
    db.SetFileName(dirs.root() / "other.WWD");
    ADD_FAILURE() << "renamed while open";
  } catch (const EWWError& e) {
    EXPECT_STREQ(e.what(), "Cannot change open database file");
  }
  db.Close();
  // The second Close leaves the count at zero, so the next Open and Close pair still toggles
  // IsOpen.
  db.Close();  // never below zero
  db.Open();
  EXPECT_TRUE(db.IsOpen());
  db.Close();
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(FixtureDatabaseTest, TheProgramFindsItsDatabaseRegardlessOfCase) {
  const std::filesystem::path program = dirs.root() / "program";
  // With no file present, the expected path is program/Proof/DIru16.WWD.
  EXPECT_EQ(ThesaurusDatabaseFile(program), program / "Proof/DIru16.WWD");
  // A copy whose folder and file name differ only in case is found instead.
  const auto copy = dirs.Write("program/PROOF/diru16.wwd", bytes);
  EXPECT_EQ(ThesaurusDatabaseFile(program), copy);
  TWWDatabase db(ThesaurusDatabaseFile(program));
  db.Lookup("village");
  ASSERT_EQ(db.Results().Count(), 1u);
  EXPECT_EQ(db.Results().GlossAt(0), "a community of people smaller than a town");
}

}  // namespace thesaurus_fixture_db_test
}  // namespace lexi
