// The case filter through the session: the compile of the window's tree
// outside a count, and the content filter with the record count it shows.
#include <gtest/gtest.h>

#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_filter_session_test {

namespace fs = std::filesystem;

struct Session {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::unique_ptr<MainSession> s;

  // DOG is in two categories: the compile asks about the overlap.
  Session() {
    const fs::path data = dirs.root() / "data/PETS.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"ID", 'N', 4, 0}, {"TEXT", 'M', 10, 0}});
    const char* texts[] = {"a dog barks", "a cat sleeps", "fish swim", "dogs and cats"};
    for (int i = 0; i < 4; ++i) {
      t->Append();
      t->SetInteger(0, i + 1);
      t->SetMemo(1, texts[i]);
      t->Post();
    }
    t->Close();
    const std::string cat = dirs.Write("dict/PETS.CAT", "ANIMALS\r\n\tDOG (1)\r\n\tCAT (1)\r\nLOUD\r\n\tDOG (1)\r\n").string();
    dirs.Write("data/PETS.OPT", "[Lexitune]\r\nCategory List=" + cat + "\r\nOverlap=0\r\n");
    s = std::make_unique<MainSession>(std::vector<std::string>{data.string(), "TEXT"}, dirs.folders, ui, dm);
    EXPECT_TRUE(s->FormCreate());
    EXPECT_TRUE(s->FormActivate());
    s->Options.SubstitutionActive = true;
    s->Options.ExclusionActive = false;
  }
};

TEST(CaseFilterSession, CompileOutsideACountAppliesTheOverlapAnswerAndReportsTheRefilledList) {
  Session t;
  ASSERT_TRUE(t.s->State.RecountNeeded);
  t.ui.Queue(2);  // "Enable overlap and run analysis"
  const MainSession::TreeCompile c = t.s->CompileTree();
  EXPECT_TRUE(t.ui.AllAnswersUsed());
  EXPECT_TRUE(c.Compiled);
  EXPECT_TRUE(c.Changes.CheckOverlap);
  EXPECT_FALSE(c.Cancelled);
  EXPECT_TRUE(c.KeywordListRefilled);
  EXPECT_EQ(t.s->State.KeywordFreqList.Count(), 2);
  EXPECT_TRUE(t.s->State.RecountNeeded) << "a compile counts nothing";

  // Lists of a caller's own are filled apart from the session's.
  t.s->Options.Overlap = true;
  t.s->Tree.SetLines({"ONLY", "\tFISH (1)"}, "test");
  CompiledDictionary own;
  FastStringList ownKeywords;
  const MainSession::TreeCompile mine = t.s->CompileTree(own, ownKeywords);
  EXPECT_TRUE(mine.Compiled);
  EXPECT_FALSE(mine.KeywordListRefilled);
  EXPECT_EQ(ownKeywords.Count(), 1);
  EXPECT_EQ(ownKeywords.Strings(0), "ONLY");
  EXPECT_EQ(t.s->State.KeywordFreqList.Count(), 2);
  EXPECT_GE(t.s->State.Dictionary.InclusionList.IndexOf("DOG"), 0);
}

TEST(CaseFilterSession, TheContentFilterShowsItsRecordCountAndCancelAtTheOverlapQuestionIsReported) {
  Session t;
  t.ui.Queue(0);  // "Cancel analysis"
  EXPECT_TRUE(t.s->CompileTree().Cancelled);
  t.s->Options.Overlap = true;
  ASSERT_TRUE(t.s->CompileTree().Compiled);
  t.s->FilterCategory1 = "ANIMALS";
  t.s->DoNotContains = true;
  const CaseFilterResult r = t.s->ApplyCategoryFilter();
  ASSERT_TRUE(r.Applied) << r.Error;
  // Neither DOGS nor CATS is an entry: only records 3 and 4 lack ANIMALS.
  EXPECT_EQ(t.dm.Table1Cursor().Order().Records(), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(t.s->CategoryFilterText, "NOT(ANIMALS)");
  t.s->FilterActive = true;
  t.s->ShowRecordCount();
  EXPECT_EQ(t.s->RecordCount.text, "2/4 records (NOT(ANIMALS))");

  // A host filter that cannot be read leaves the order and its description.
  t.s->FilterExpression = "ID >";
  EXPECT_FALSE(t.s->ApplyCategoryFilter().Applied);
  EXPECT_EQ(t.s->CategoryFilterText, "NOT(ANIMALS)");
  EXPECT_EQ(t.dm.Table1Cursor().Order().Records(), (std::vector<uint32_t>{3, 4}));
  EXPECT_FALSE(t.s->CaseFilterBusy);

  t.s->FormDestroy();
  EXPECT_TRUE(t.s->FilterCategory1.empty());
}

}  // namespace case_filter_session_test
}  // namespace lexi
