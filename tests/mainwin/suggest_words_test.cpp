// The suggestion run over the window's tree, with the small spelling
// dictionary and a hand-assembled synonym file as the program's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/SuggestWords.h"
#include "mainwin/MainSession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace suggest_words_test {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

struct Session {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::unique_ptr<MainSession> s;
  int started = 0;

  explicit Session(const char* thesaurus = "suggest.ths") {
    const fs::path data = dirs.root() / "data/CARS.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}});
    t->Append();
    t->SetString(0, "a car and a truck");
    t->Post();
    t->Close();
    const fs::path program = dirs.folders.programFolder;
    fs::create_directories(program / "Proof");
    fs::copy_file(test::Fixture("speller/Proof/Tiny.dic"), program / "Proof/American.dic");
    fs::copy_file(test::Fixture("speller/Proof/Tiny.aff"), program / "Proof/American.aff");
    if (thesaurus) fs::copy_file(test::Fixture(std::string("speller/") + thesaurus), program / "English.Ths");
    const std::string cat = dirs.Write("dict/CARS.CAT",
                                       "VEHICLES\r\n\tCAR (1)\r\n\tTRUCK (1)\r\n\tCOMPUT* (1)\r\n\tM2M (1)\r\n\tX (1)\r\n"
                                       "OTHER\r\n\tTRUCK-CAR (1)\r\n\tLORRY (1)\r\n").string();
    dirs.Write("data/CARS.OPT", "[Lexitune]\r\nCategory List=" + cat + "\r\n");
    s = std::make_unique<MainSession>(std::vector<std::string>{data.string(), "TEXT"}, dirs.folders, ui, dm);
    EXPECT_TRUE(s->FormCreate());
    EXPECT_TRUE(s->FormActivate());
    s->Options.DictionaryList.clear();
  }
  SuggestResult Run() {
    MainSession::TreeCompile c;
    return s->SuggestWords([this] { ++started; }, c);
  }
};

TEST(SuggestWords, InflectedFormsAndSynonymsByCategory) {
  Session t;
  t.s->Options.SubstitutionActive = false;  // the run compiles with categorization on all the same
  t.s->Options.CanSelect = true;
  // A count's lists, keywords and their counts: the run leaves them alone.
  t.s->Options.SubstitutionActive = true;
  t.s->CountWords();
  t.s->Options.SubstitutionActive = false;
  auto counts = [&] {
    Words out;
    const FastStringList& k = t.s->State.KeywordFreqList;
    for (int i = 0; i < k.Count(); ++i) {
      out.push_back(k.Strings(i));
      if (k.Stats(i))
        for (double v : k.Stats(i)->Slots) out.push_back(std::to_string(v));
    }
    return out;
  };
  const Words keywords = counts();
  ASSERT_EQ(t.s->State.KeywordFreqList.Lines(), Words{"VEHICLES"});
  const auto& stats = t.s->State.KeywordFreqList.Stats(0);
  ASSERT_TRUE(stats && std::any_of(std::begin(stats->Slots), std::end(stats->Slots), [](double v) { return v > 0; }))
      << "the count counted nothing";
  const int entries = t.s->State.Dictionary.InclusionList.Count();
  const uint64_t serial = t.s->State.Dictionary.CompileSerial;

  const SuggestResult r = t.Run();
  EXPECT_TRUE(r.Ran);
  EXPECT_EQ(t.started, 1);
  // AUTO proposed by CAR and TRUCK; LORRY is covered in OTHER; the
  // hyphenated word and the one with digits ask for no synonyms.
  ASSERT_EQ(r.Synonyms.size(), 1u);
  EXPECT_EQ(r.Synonyms[0].Category, "VEHICLES");
  EXPECT_EQ(r.Synonyms[0].Words, (Words{"AUTO (2)", "MOTORCAR (1)"}));
  // comput* is cut to compu: the words beginning with it that comput* does
  // not cover. CAR, TRUCK and X have no uncovered forms.
  ASSERT_EQ(r.Inflected.size(), 1u);
  EXPECT_EQ(r.Inflected[0].Category, "VEHICLES");
  EXPECT_EQ(r.Inflected[0].Words, Words{"COMPULSIVE"});
  EXPECT_TRUE(t.ui.shown.empty()) << t.ui.shown.front();

  EXPECT_FALSE(t.s->Options.SubstitutionActive);
  EXPECT_TRUE(t.s->Options.CanSelect);
  EXPECT_EQ(counts(), keywords);
  EXPECT_EQ(t.s->State.Dictionary.InclusionList.Count(), entries);
  EXPECT_EQ(t.s->State.Dictionary.CompileSerial, serial);
}

TEST(SuggestWords, StopEndsWithWhatWasFound) {
  Session t;
  // Stop at the first category change (CAR): the search's first call once
  // it started (a Stop during the compile would stop the run before it).
  MainSession::TreeCompile c;
  const SuggestResult r = t.s->SuggestWords(
      [&] { t.ui.stopAfterCalls = t.ui.processEventsCalls + static_cast<int>(t.ui.progress.size()) + 1; }, c);
  EXPECT_TRUE(r.Stopped);
  ASSERT_EQ(r.Synonyms.size(), 1u);
  EXPECT_EQ(r.Synonyms[0].Words, (Words{"AUTO (1)", "MOTORCAR (1)"}));
  EXPECT_TRUE(r.Inflected.empty());
}

TEST(SuggestWords, MissingOrBadSynonymFile) {
  {
    Session t(nullptr);
    const SuggestResult r = t.Run();
    EXPECT_FALSE(r.Ran);
    EXPECT_EQ(t.ui.shown, Words{"error: ENGLISH.THS file not found"});
    EXPECT_EQ(t.started, 0);
  }
  {
    Session t("badsig.ths");
    const SuggestResult r = t.Run();
    EXPECT_TRUE(r.Ran);
    EXPECT_EQ(t.ui.shown, Words{"error: Could not open thesaurus"});
    EXPECT_TRUE(r.Synonyms.empty());
    EXPECT_TRUE(r.Inflected.empty());
  }
  {
    // "Disable English thesaurus": the inflected forms only, the file unread.
    Session t("badsig.ths");
    t.s->Options.NoThesaurus = true;
    const SuggestResult r = t.Run();
    EXPECT_TRUE(t.ui.shown.empty());
    EXPECT_TRUE(r.Synonyms.empty());
    ASSERT_EQ(r.Inflected.size(), 1u);
  }
}

TEST(SuggestWords, Helpers) {
  const struct {
    const char* s;
    bool letters;
  } letters[] = {{"car", true}, {"CaR", true}, {"", false}, {"m2m", false}, {"truck-car", false}, {"o'clock", false},
                 {"caf\xE9", false}};
  for (const auto& c : letters) EXPECT_EQ(IsAllLetters(c.s), c.letters) << c.s;
  const size_t cuts[][2] = {{1, 0}, {5, 0}, {6, 1}, {7, 2}, {10, 2}, {11, 3}, {20, 3}};
  for (const auto& c : cuts) EXPECT_EQ(InflectionCut(c[0]), c[1]) << c[0];
  const std::vector<DictionaryItem> tree{{"A", 0}, {"WORD (2)", 1}, {"PLAIN", 1}};
  EXPECT_EQ(DictionaryItemWord(tree, 1), "WORD");
  EXPECT_EQ(DictionaryItemWord(tree, 2), "PLAIN");
}

}  // namespace suggest_words_test
}  // namespace lexi
