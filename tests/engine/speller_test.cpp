// The spell checker: ConfigureSpeller, the word test, suggestions, the
// custom dictionary and the prefix words, on a small committed hunspell
// dictionary (tests/fixtures/speller/Proof/Tiny.*) and on the English one
// the build lays out.
#include <gtest/gtest.h>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <fstream>

#include "engine/Speller.h"
#include "platform/Cp1252.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

class SpellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Proof());
    for (const char* f : {"Tiny.dic", "Tiny.aff"}) fs::copy_file(test::Fixture(std::string("speller/Proof/") + f), Proof() / f);
  }
  fs::path Program() const { return dirs.folders.programFolder; }
  fs::path Proof() const { return Program() / "Proof"; }
  fs::path Custom() const { return Proof() / "CUSTOM.DIC"; }
  bool Configure(Words ticked, bool ignoreUpper = false, bool ignoreNumbers = false) {
    bool ok = true;
    const bool r = ConfigureSpeller(spell, {Program(), std::move(ticked), ignoreUpper, ignoreNumbers}, ui, ok);
    EXPECT_EQ(r, ok);
    return r;
  }
  Words Prefix(const std::string& p) {
    Words w;
    GetPrefixWords(spell, p, w);
    return w;
  }
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  Speller spell;
};

TEST_F(SpellerTest, PrefixWordsAreTheStemsAndTheirAffixForms) {
  ASSERT_TRUE(Configure({"Tiny.dic"}));
  const struct {
    const char* prefix;
    Words expected;
  } cases[] = {
      // Suffix conditions and strip strings; the compound-only stem is not listed.
      {"comp", {"COMPULSIVE", "COMPUTE", "COMPUTED", "COMPUTER", "COMPUTERS", "COMPUTES", "COMPUTING"}},
      {"COMPUTI", {"COMPUTING"}},
      // The cross product: un- with the crossing suffixes only (-ing does not cross).
      {"un", {"UNCOMPUTE", "UNCOMPUTED", "UNCOMPUTES", "UNHAPPY"}},
      // re- does not cross; [^aeiou]y and [aeiou]y conditions.
      {"re", {"REPLAY"}},
      {"pl", {"PLAY", "PLAYED", "PLAYS"}},
      {"tr", {"TRIED", "TRIES", "TRY"}},
      {"to", {"TOY", "TOYS"}},
      // UTF-8 text in cp1252; a word cp1252 cannot hold is left out.
      {"caf", {"CAF\xC9"}},
      {"\xB3\xF3", {}},
      {"c", {}}, {"", {}}, {"zz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Prefix(c.prefix), c.expected) << c.prefix;
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(SpellerTest, CutRuleLineIsReportedAndListsNothing) {
  std::string aff = test::ReadBytes(Proof() / "Tiny.aff");
  const std::string line = "SFX D 0 d e";
  aff.replace(aff.find(line), line.size(), "SFX D 0");
  test::TestFolders other;
  fs::create_directories(other.folders.programFolder / "Proof");
  std::ofstream(other.folders.programFolder / "Proof/Cut.aff", std::ios::binary) << aff;
  fs::copy_file(Proof() / "Tiny.dic", other.folders.programFolder / "Proof/Cut.dic");
  bool ok = true;
  ConfigureSpeller(spell, {other.folders.programFolder, {"Cut.dic"}, false, false}, ui, ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0], "error: Cut.aff, line 20: affix rule needs 5 fields");
  EXPECT_TRUE(Prefix("comp").empty());
  // Its spelling test still runs through hunspell.
  EXPECT_TRUE(spell.IsKnown("computer"));
}

TEST_F(SpellerTest, ConfigureTakesTheTickedDictionariesOrAmerican) {
  // A missing ticked dictionary: beep and notice; the others are used.
  EXPECT_FALSE(Configure({"xx.dic", "tiny.DIC"}));
  EXPECT_EQ(ui.shown, Words{"info: xx.dic dictionary file not found!"});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(spell.MainDictionaries(), std::vector<fs::path>{Proof() / "Tiny.dic"});
  // None ticked: "American.adm", the .dic of that name.
  ui.shown.clear();
  EXPECT_FALSE(Configure({}));
  EXPECT_EQ(ui.shown, Words{"info: American.adm dictionary file not found!"});
  fs::copy_file(Proof() / "Tiny.dic", Proof() / "American.dic");
  fs::copy_file(Proof() / "Tiny.aff", Proof() / "american.aff");
  ui.shown.clear();
  EXPECT_TRUE(Configure({}));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(spell.MainDictionaries(), std::vector<fs::path>{Proof() / "American.dic"});
  // A .dic without its .aff is no dictionary.
  fs::remove(Proof() / "american.aff");
  EXPECT_EQ(SpellingDictionaryNames(Proof()), Words{"Tiny.dic"});
  std::ofstream(Custom()) << "x\r\n";
  EXPECT_EQ(SpellingDictionaryNames(Proof()), Words{"Tiny.dic"});
}

TEST_F(SpellerTest, WordTestWithOptionsAndCustomDictionary) {
  std::ofstream(Custom(), std::ios::binary) << "Lexitune\r\nzorp\r\n";
  const struct {
    const char* word;
    bool ignoreUpper, ignoreNumbers, known;
  } cases[] = {
      {"computers", false, false, true}, {"uncomputed", false, false, true}, {"computr", false, false, false},
      {"caf\xE9", false, false, true},   {"zorp", false, false, true},       {"Lexitune", false, false, true},
      {"QWXZ", false, false, false},     {"QWXZ", true, false, true},        {"QWXz", true, false, false},
      {"qw3z", false, false, false},     {"qw3z", false, true, true},        {"1234", false, true, true},
  };
  for (const auto& c : cases) {
    Configure({"Tiny.dic"}, c.ignoreUpper, c.ignoreNumbers);
    EXPECT_EQ(spell.IsKnown(c.word), c.known) << c.word;
  }
}

TEST_F(SpellerTest, SuggestionsAreOnceEach) {
  Configure({"Tiny.dic", "Tiny.dic"});
  fs::copy_file(Proof() / "Tiny.dic", Proof() / "Twin.dic");
  fs::copy_file(Proof() / "Tiny.aff", Proof() / "Twin.aff");
  Configure({"Tiny.dic", "Twin.dic"});
  const Words s = spell.Suggest("computr");
  EXPECT_NE(std::find(s.begin(), s.end(), "computer"), s.end());
  Words sorted = s;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_NE(std::find(spell.Suggest("cafe").begin(), spell.Suggest("cafe").end(), "caf\xE9"), spell.Suggest("cafe").end());
}

TEST_F(SpellerTest, AddedWordIsKnownAtOnceAndAfterTheNextConfigure) {
  std::ofstream(Custom(), std::ios::binary) << "zorp\r\nblix\r\n";
  Configure({"Tiny.dic"});
  EXPECT_FALSE(spell.IsKnown("quargle"));
  EXPECT_TRUE(spell.AddWord("quargle", ui));
  EXPECT_TRUE(spell.IsKnown("quargle"));
  Configure({"Tiny.dic"});
  EXPECT_TRUE(spell.IsKnown("quargle"));
  EXPECT_EQ(test::ReadBytes(Custom()), "zorp\r\nblix\r\nquargle\r\n");
  EXPECT_TRUE(ui.shown.empty());
  // A missing custom dictionary is an empty one, made by the first word.
  fs::remove(Custom());
  Configure({"Tiny.dic"});
  EXPECT_FALSE(spell.IsKnown("quargle"));
  EXPECT_TRUE(spell.AddWord("quargle", ui));
  EXPECT_EQ(test::ReadBytes(Custom()), "quargle\r\n");
}

TEST_F(SpellerTest, CustomDictionaryThatCannotBeReadOrWritten) {
  fs::create_directories(Custom());  // root ignores permission bits; a folder stops everyone
  Configure({"Tiny.dic"});
  const std::string expected = "Cannot read the custom dictionary " + cp1252::FromUtf8(Custom().string()) + ".";
  EXPECT_EQ(ui.shown, Words{"error: " + expected});
  EXPECT_TRUE(spell.IsKnown("computer"));
  EXPECT_FALSE(spell.IsKnown("quargle"));
  ui.shown.clear();
  EXPECT_FALSE(spell.AddWord("quargle", ui));
  EXPECT_EQ(ui.shown, Words{"error: Cannot write the custom dictionary " + cp1252::FromUtf8(Custom().string()) + "."});
  EXPECT_FALSE(spell.IsKnown("quargle"));
  EXPECT_TRUE(fs::is_directory(Custom()));
}

// The English dictionary: every listed word passes hunspell's own test,
// and every word of Debian's wamerican list that begins with the prefix
// and that hunspell accepts is listed (compared in lower case).
TEST(EnglishSpeller, PrefixWordsAgreeWithHunspellAndTheWordList) {
  const fs::path program = LEXI_PROGRAM_DIR;
  test::ScriptedUiServices ui;
  Speller spell;
  bool ok = false;
  ASSERT_TRUE(ConfigureSpeller(spell, {program, {}, false, false}, ui, ok));
  Hunspell ref((program / "Proof/American.aff").c_str(), (program / "Proof/American.dic").c_str());
  Words dict;
  {
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string w; std::getline(in, w);) dict.push_back(w);
  }
  for (const char* prefix : {"compu", "walk", "happ", "unre", "fly", "ox", "qu", "mouse", "bab", "zo"}) {
    Words listed;
    GetPrefixWords(spell, prefix, listed);
    ASSERT_FALSE(listed.empty()) << prefix;
    Words lower;
    for (const std::string& w : listed) {
      lower.push_back(cp1252::ToLower(w));
      EXPECT_TRUE(ref.spell(cp1252::ToUtf8(lower.back())) || ref.spell(cp1252::ToUtf8(w))) << w;
    }
    std::sort(lower.begin(), lower.end());
    for (const std::string& w : dict) {
      const std::string cp = cp1252::FromUtf8(w);
      const std::string low = cp1252::ToLower(cp);
      if (low.rfind(prefix, 0) != 0 || !ref.spell(w)) continue;
      EXPECT_TRUE(std::binary_search(lower.begin(), lower.end(), low)) << w;
    }
  }
}

}  // namespace
}  // namespace lexi
