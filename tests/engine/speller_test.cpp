// The spell checker: ConfigureSpeller, the word test, suggestions, the
// custom dictionary and the prefix words, on a small committed hunspell
// dictionary (tests/fixtures/speller/Proof/Tiny.*) and on the English one
// the build lays out.
#include <gtest/gtest.h>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <fstream>

#include "engine/AffixWordList.h"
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

// A copy of the small dictionary named name, one line of its ".aff" or
// ".dic" replaced, in a program folder of its own.
struct EditedCopy {
  test::TestFolders dirs;
  fs::path Proof() const { return dirs.folders.programFolder / "Proof"; }
  EditedCopy(const std::string& name, const std::string& file, const std::string& from, const std::string& to) {
    fs::create_directories(Proof());
    for (const char* ext : {"aff", "dic"}) {
      std::string text = test::ReadBytes(test::Fixture(std::string("speller/Proof/Tiny.") + ext));
      if (file == ext) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
      }
      std::ofstream(Proof() / (name + "." + ext), std::ios::binary) << text;
    }
  }
};

TEST_F(SpellerTest, CutRuleLineIsReportedAndListsNothing) {
  const struct {
    const char *file, *from, *to, *message;
  } cases[] = {
      {"aff", "SFX D 0 d e", "SFX D 0", "Cut.aff, line 20: affix rule needs 5 fields"},
      {"dic", "computer/S", "computer/", "Cut.dic, line 3: no flags after \"/\""},
      {"dic", "computer/S", "computer/\tpo:noun", "Cut.dic, line 3: no flags after \"/\""},
      // An alias table without entries, and one cut short.
      {"aff", "TRY esianrtolcdugmphbyfvkwz", "AF 0", "Cut.aff, line 2: bad AF entry count"},
      {"aff", "TRY esianrtolcdugmphbyfvkwz", "AF 2\nAF S",
       "Cut.aff, line 4: the AF table has fewer entries than declared"},
  };
  for (const auto& c : cases) {
    EditedCopy copy("Cut", c.file, c.from, c.to);
    test::ScriptedUiServices ui;
    Speller speller;
    bool ok = true;
    ConfigureSpeller(speller, {copy.dirs.folders.programFolder, {"Cut.dic"}, false, false}, ui, ok);
    EXPECT_TRUE(ok) << c.to;
    EXPECT_EQ(ui.shown, Words{std::string("error: ") + c.message});
    Words listed;
    GetPrefixWords(speller, "comp", listed);
    EXPECT_TRUE(listed.empty()) << c.to;
    // Its spelling test still runs through hunspell.
    EXPECT_TRUE(speller.IsKnown("compulsive")) << c.to;
  }
}

// Small dictionaries of each kind of flags (plain, through the alias
// table, with continuation classes): the words listed are those expected,
// and hunspell (Debian's python3-hunspell, on the same files) accepts each
// of them and gives its root as its stem.
TEST(AffixWordList, PlainAliasAndContinuationFlags) {
  using Forms = std::vector<std::pair<std::string, std::string>>;  // word, root
  const struct {
    const char* name;
    Forms forms;
  } cases[] = {
      {"Plain",
       {{"lamp", "lamp"}, {"paint", "paint"}, {"paints", "paint"}, {"repaint", "paint"}, {"tidies", "tidy"},
        {"tidy", "tidy"}, {"untidies", "tidy"}, {"untidy", "tidy"}}},
      {"Aliases",
       {{"lock", "lock"}, {"locked", "lock"}, {"locks", "lock"}, {"unlock", "lock"}, {"unlocked", "lock"},
        {"unlocks", "lock"}, {"unwind", "wind"}, {"walk", "walk"}, {"walked", "walk"}, {"walks", "walk"},
        {"wind", "wind"}}},
      // "able" takes "un" and "s"; "en" needs the "s" after it.
      {"Continuation",
       {{"drink", "drink"}, {"drinkable", "drink"}, {"drinkables", "drink"}, {"drinks", "drink"},
        {"undrinkable", "drink"}, {"undrinkables", "drink"}, {"wood", "wood"}, {"woodens", "wood"}}},
  };
  for (const auto& c : cases) {
    const fs::path aff = test::Fixture(std::string("speller/affix/") + c.name + ".aff");
    const fs::path dic = test::Fixture(std::string("speller/affix/") + c.name + ".dic");
    const AffixWordList list = AffixWordList::Build(aff, dic);
    Words expected, args{aff.string(), dic.string()};
    std::string accepted;
    for (const auto& [word, root] : c.forms) {
      expected.push_back(word);
      accepted += word + "\t1\t" + root + "\n";
    }
    EXPECT_EQ(list.Words(), expected) << c.name;
    args.insert(args.end(), list.Words().begin(), list.Words().end());
    EXPECT_EQ(test::RunFixtureScript("speller/affix/check.py", args), accepted) << c.name;
  }
}

// A dictionary other than the English one, its flags through an alias
// table, gives its forms as prefix words.
TEST_F(SpellerTest, ADictionaryWithAnAliasTableListsItsForms) {
  for (const char* ext : {".aff", ".dic"})
    fs::copy_file(test::Fixture(std::string("speller/affix/Aliases") + ext), Proof() / (std::string("Aliases") + ext));
  ASSERT_TRUE(Configure({"Aliases.dic"}));
  EXPECT_EQ(Prefix("un"), (Words{"UNLOCK", "UNLOCKED", "UNLOCKS", "UNWIND"}));
  EXPECT_EQ(Prefix("walk"), (Words{"WALK", "WALKED", "WALKS"}));
  EXPECT_TRUE(ui.shown.empty()) << ui.shown.front();
}

// Text crosses to the dictionary's own encoding, named by SET (a tab after
// it, a byte-order mark before it) or ISO8859-1 when none is set; a
// dictionary in an encoding cp1252 text cannot cross to is not used.
TEST_F(SpellerTest, DictionaryEncodings) {
  const std::string utf8Cafe = "caf\xC3\xA9", polish = "\xC5\x81\xC3\xB3" "d\xC5\xBA";
  const struct {
    const char* set;  // replaces "SET UTF-8"
    std::string cafe, last;  // replace the UTF-8 "café" and the last word of the .dic
    bool bom;
    bool used;
  } cases[] = {
      {"SET\tUTF-8", utf8Cafe, polish, true, true},
      {"SET ISO8859-1", "caf\xE9", "ab\x85" "cd", false, true},  // 0x85: a control code in ISO8859-1
      {"# no SET: ISO8859-1", "caf\xE9", "ab\x85" "cd", true, true},
      {"SET microsoft-cp1252", "caf\xE9", "ab\x9C" "cd", false, true},
      {"SET KOI8-R", utf8Cafe, polish, false, false},
  };
  for (const auto& c : cases) {
    EditedCopy copy("Enc", "aff", "SET UTF-8", c.set);
    std::string dic = test::ReadBytes(copy.Proof() / "Enc.dic");
    dic.replace(dic.find(utf8Cafe), utf8Cafe.size(), c.cafe);
    dic.replace(dic.find(polish), polish.size(), c.last);
    const std::string bom = c.bom ? "\xEF\xBB\xBF" : "";
    std::ofstream(copy.Proof() / "Enc.dic", std::ios::binary) << bom << dic;
    std::string aff = test::ReadBytes(copy.Proof() / "Enc.aff");
    std::ofstream(copy.Proof() / "Enc.aff", std::ios::binary) << bom << aff;
    test::ScriptedUiServices ui;
    Speller speller;
    bool ok = true;
    ConfigureSpeller(speller, {copy.dirs.folders.programFolder, {"Enc.dic"}, false, false}, ui, ok);
    Words listed, other;
    GetPrefixWords(speller, "caf", listed);
    GetPrefixWords(speller, "ab", other);
    if (!c.used) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(ui.shown, (Words{"error: Enc.dic: dictionaries in the encoding KOI8-R are not supported.",
                                 "info: American.adm dictionary file not found!"}));
      EXPECT_TRUE(speller.MainDictionaries().empty());
      continue;
    }
    EXPECT_TRUE(ok) << c.set;
    EXPECT_TRUE(ui.shown.empty()) << c.set << ": " << ui.shown.front();
    EXPECT_EQ(listed, Words{"CAF\xC9"}) << c.set;
    EXPECT_TRUE(speller.IsKnown("caf\xE9")) << c.set;
    EXPECT_TRUE(speller.IsKnown("computers")) << c.set;
    const Words suggested = speller.Suggest("cafe");
    EXPECT_NE(std::find(suggested.begin(), suggested.end(), "caf\xE9"), suggested.end()) << c.set;
    // A word only cp1252 holds is in the cp1252 dictionary alone.
    EXPECT_EQ(other, std::string(c.set) == "SET microsoft-cp1252" ? Words{"AB\x8C" "CD"} : Words{}) << c.set;
    EXPECT_FALSE(speller.IsKnown("ab\x85" "cd")) << c.set;
  }
}

// A dictionary whose files exist but cannot be read is not opened: hunspell
// would take it as empty and reject every word.
TEST_F(SpellerTest, UnreadableDictionaryIsNotFound) {
  // Root reads any file whatever its permission bits; a write-only kernel
  // setting refuses reading to everyone.
  const fs::path writeOnly = "/proc/sys/vm/compact_memory";
  if (!fs::exists(writeOnly)) GTEST_SKIP() << "no write-only file to link to";
  for (const char* ext : {".dic", ".aff"}) {
    EditedCopy copy("Locked", "", "", "");
    fs::remove(copy.Proof() / (std::string("Locked") + ext));
    fs::create_symlink(writeOnly, copy.Proof() / (std::string("Locked") + ext));
    test::ScriptedUiServices ui;
    Speller speller;
    bool ok = true;
    EXPECT_FALSE(ConfigureSpeller(speller, {copy.dirs.folders.programFolder, {"Locked.dic"}, false, false}, ui, ok));
    EXPECT_EQ(ui.shown, (Words{"info: Locked.dic dictionary file not found!",
                               "info: American.adm dictionary file not found!"}))
        << ext;
  }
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
  const Words cafe = spell.Suggest("cafe");
  EXPECT_NE(std::find(cafe.begin(), cafe.end(), "caf\xE9"), cafe.end());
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

// Words written into "CUSTOM.DIC" behind the speller's back (another
// program, a hand edit) survive an added word; a word the file holds
// already is not added twice.
TEST_F(SpellerTest, AddedWordKeepsWhatTheFileHoldsNow) {
  std::ofstream(Custom(), std::ios::binary) << "zorp\r\n";
  Configure({"Tiny.dic"});
  std::ofstream(Custom(), std::ios::binary | std::ios::app) << "blix\r\n";
  EXPECT_TRUE(spell.AddWord("quargle", ui));
  EXPECT_EQ(test::ReadBytes(Custom()), "zorp\r\nblix\r\nquargle\r\n");
  EXPECT_TRUE(spell.IsKnown("blix"));
  std::ofstream(Custom(), std::ios::binary | std::ios::app) << "frob\r\n";
  EXPECT_TRUE(spell.AddWord("blix", ui));
  EXPECT_EQ(test::ReadBytes(Custom()), "zorp\r\nblix\r\nquargle\r\nfrob\r\n");
  EXPECT_TRUE(spell.IsKnown("frob"));
  EXPECT_TRUE(ui.shown.empty());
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
  ASSERT_GT(dict.size(), 1000u) << "the wamerican word list was not read";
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
