// Start-up and shut-down without a window: the order in which the options
// are read, the lists filled at the first activation, the dictionary
// information written when the window closes.
#include "mainwin/MainSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>

#include "engine/UiHelpers.h"
#include "platform/IniFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace main_session_test {

namespace fs = std::filesystem;

fs::path SurveyTable(const test::TestFolders& dirs, int records = 3) {
  fs::path path = dirs.root() / "data/SURVEY.DBF";
  fs::create_directories(path.parent_path());
  auto t = DbfTable::Create(
      path, {{"ID", 'N', 4, 0}, {"GROUP", 'N', 2, 0}, {"SCORE", 'N', 6, 2}, {"TEXT", 'M', 10, 0}, {"NOTE", 'C', 20, 0}});
  for (int i = 1; i <= records; ++i) {
    t->Append();
    t->SetInteger(0, i);
    t->SetInteger(1, i % 2);
    t->SetMemo(3, "some text " + std::to_string(i));
    t->Post();
  }
  t->Close();
  return path;
}

TEST(MainSession, ArgumentOneIsMadeAbsolute) {
  EXPECT_EQ(AbsoluteArguments({"data/A.DBF", "T", "/", "X"}, "/home/u"),
            (std::vector<std::string>{"/home/u/data/A.DBF", "T", "/", "X"}));
  EXPECT_EQ(AbsoluteArguments({"../A.DBF"}, "/home/u/w"), std::vector<std::string>{"/home/u/A.DBF"});
  EXPECT_EQ(AbsoluteArguments({"/d/A.DBF", "T"}, "/x"), (std::vector<std::string>{"/d/A.DBF", "T"}));
  EXPECT_TRUE(AbsoluteArguments({}, "/x").empty());
}

TEST(MainSession, FirstActivationReadsOptionsInOrderAndFillsTheLists) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  std::string cat = (dirs.root() / "dict/TOPICS.CAT").string();
  dirs.Write("dict/TOPICS.CAT", "FOOD\r\n\tBREAD\r\n\tCHEESE\r\nPLACES\r\n\tTOWN\r\n");
  // The dictionary's information has the last word on overlaps.
  dirs.Write("dict/TOPICS.NFO", "[Lexitune]\r\nOverlap=1\r\n");
  dirs.Write("settings/Kestrona Research/Lexitune.INI",
             "[Lexitune]\r\nMinFreq2=11\r\nCategory List=" + cat + "\r\n");
  dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nMinFreq2=22\r\nOverlap=0\r\nLevelType=1\r\n");
  dirs.Write("program/Dict/Default.exc", "THE\r\nA\r\n");
  dirs.Write("program/Proof/english.lem", "");
  dirs.Write("program/Proof/French.LEM", "");

  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "text", "/", "group", "ID"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate()) << (ui.shown.empty() ? "" : ui.shown[0]);
  EXPECT_EQ(s.NoteFields, (std::vector<std::string>{"<none>", "TEXT", "NOTE"}));
  EXPECT_EQ(s.DendrogramVariables, (std::vector<std::string>{"ID", "GROUP", "SCORE", "NOTE"}));
  EXPECT_EQ(s.WeightVarList, (std::vector<std::string>{"<none>", "ID", "GROUP", "SCORE"}));
  EXPECT_EQ(s.RecordCount.text, "3/3 records");
  ASSERT_TRUE(s.FormActivate());
  EXPECT_FALSE(s.FormActivate());  // once only

  EXPECT_EQ(s.Options.MinStat, 22);   // the data file's options over the global ones
  EXPECT_TRUE(s.Options.Overlap);     // the dictionary information over both
  EXPECT_EQ(s.Options.ChangeL, cat);  // kept from the global file: the data file has none
  EXPECT_EQ(s.Tree.Count(), 5u);
  EXPECT_TRUE(fs::exists(dirs.root() / "dict/TOPICS.~AT"));
  // The default exclusion list fills the empty box, and is backed up.
  EXPECT_EQ(fs::path(s.Options.ExclusionL), dirs.folders.programFolder / "Dict/Default.exc");
  EXPECT_EQ(s.ExclusionWords, (std::vector<std::string>{"THE", "A"}));
  EXPECT_TRUE(fs::exists(dirs.folders.programFolder / "Dict/Default.~XC"));

  EXPECT_EQ(s.Caption, "Lexitune v5.0 - SURVEY.DBF");
  EXPECT_EQ(s.Command.TextVariables, std::vector<std::string>{"TEXT"});  // the fields' own spelling
  EXPECT_EQ(s.CrossWith, (std::vector<std::string>{"<other keywords>", "<cases number>", "GROUP", "ID"}));
  EXPECT_EQ(s.CrossWithIndex, 2);
  EXPECT_EQ(s.CrossVarCount, 2);
  EXPECT_EQ(s.StemmingList, (std::vector<std::string>{"english", "French"}));
  EXPECT_TRUE(s.State.RecountNeeded);
  EXPECT_TRUE(ui.AllAnswersUsed());

  // Closing with the level type "As shown" keeps the open folders.
  s.Tree.SetExpanded(s.Tree.Top(0), true);
  s.FormCloseQuery();
  s.FormClose();
  IniFile nfo = IniFile::Load(dirs.root() / "dict/TOPICS.NFO");
  EXPECT_NE(nfo.ReadString("OPEN FOLDERS", "F", "").find("FOOD"), std::string::npos);
  EXPECT_EQ(IniFile::Load(data.parent_path() / "SURVEY.OPT").ReadInteger("Lexitune", "MinFreq2", 0), 22);
}

// A data folder's options file may come from someone else. A file it names
// as a dictionary or list without the option's extension is refused: the
// option is unticked, and nothing is copied beside the file. A real
// dictionary or list is backed up with its own permissions.
TEST(MainSession, OptionsFileCannotMakeTheProgramCopyOtherFiles) {
  constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  struct Case {
    const char* category;
    const char* exclusion;
    bool used;
  };
  for (const Case& c : {Case{"keys/notes.txt", "keys/id_rsa", false}, Case{"keys/mine.Cat", "keys/mine.exc", true}}) {
    SCOPED_TRACE(c.exclusion);
    test::TestFolders dirs;
    fs::path data = SurveyTable(dirs);
    const fs::path category = dirs.Write(c.category, "FOOD\r\n\tBREAD\r\n");
    const fs::path exclusion = dirs.Write(c.exclusion, "SECRET\r\n");
    fs::permissions(category, kPrivate);
    fs::permissions(exclusion, kPrivate);
    dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nCategorize=1\r\nExclusion=1\r\nCategory List=" + category.string() +
                                      "\r\nExclusion List=" + exclusion.string() + "\r\n");
    test::ScriptedUiServices ui;
    TDM dm(ui);
    MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
    ASSERT_TRUE(s.FormCreate());
    ASSERT_TRUE(s.FormActivate());
    const fs::path categoryBackup = fs::path(category).replace_extension(".~AT");
    const fs::path exclusionBackup = fs::path(exclusion).replace_extension(".~XC");
    EXPECT_EQ(s.Options.SubstitutionActive, c.used);
    EXPECT_EQ(s.Options.ExclusionActive, c.used);
    EXPECT_EQ(fs::exists(categoryBackup), c.used);
    EXPECT_EQ(fs::exists(exclusionBackup), c.used);
    if (c.used) {
      EXPECT_EQ(fs::status(categoryBackup).permissions() & fs::perms::all, kPrivate);
      EXPECT_EQ(fs::status(exclusionBackup).permissions() & fs::perms::all, kPrivate);
      EXPECT_EQ(s.ExclusionWords, std::vector<std::string>{"SECRET"});
      EXPECT_FALSE(ui.Saw("error: "));
    } else {
      EXPECT_NE(s.Options.ExclusionL, exclusion.string());
      EXPECT_NE(s.Options.ChangeL, category.string());
      EXPECT_TRUE(s.ExclusionWords.empty());
      EXPECT_EQ(s.Tree.Count(), 0u);
      EXPECT_TRUE(ui.Saw("for the option \"Exclusion List\""));
      EXPECT_TRUE(ui.Saw("names the file " + exclusion.string()));
      EXPECT_TRUE(ui.Saw("for the option \"Category List\""));
      // Closing saves the options without the refused files.
      s.FormCloseQuery();
      s.FormClose();
      const std::string saved = test::ReadBytes(data.parent_path() / "SURVEY.OPT");
      EXPECT_EQ(saved.find("id_rsa"), std::string::npos) << saved;
    }
  }
}

TEST(MainSession, WithoutDefaultsTheBoxesStayEmpty) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT", "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  ASSERT_TRUE(s.FormActivate());
  EXPECT_EQ(s.Options.ExclusionL, "");
  EXPECT_TRUE(s.StemmingList.empty());
  EXPECT_FALSE(s.Options.StemmingActive);
  // Two text variables: "<variables>" closes the crosstab box; no cross variable.
  EXPECT_EQ(s.CrossWith, (std::vector<std::string>{"<other keywords>", "<cases number>", "<variables>"}));
  EXPECT_EQ(s.CrossWithIndex, 2);
  EXPECT_EQ(s.TextVarCount, 2);
}

// The count of the session's data file with the tree and lists it holds:
// an edited tree is saved before it is compiled, and the report's totals
// are the count's. A tree that must be saved to a read-only file is
// reported and leaves an empty table, the recount still pending.
TEST(MainSession, TheCountSavesTheEditedTreeAndFillsTheReportTotals) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);  // "some text 1" .. "some text 3"
  const fs::path cat = dirs.Write("data/SURVEY.CAT", "NUMBERS\r\n\tONE (1)\r\n");
  dirs.Write("data/SURVEY.EXC", "SOME\r\n");
  dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nCategory List=" + cat.string() + "\r\nCategorize=1\r\nExclusion List=" +
                                    (dirs.root() / "data/SURVEY.EXC").string() + "\r\nExclusion=1\r\n");
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  ASSERT_TRUE(s.FormActivate());
  ASSERT_EQ(s.Tree.Count(), 2u);
  s.Tree.SetText(s.Tree.Top(0)->Child(0), "TEXT (1)");

  CountOptionChanges changes = s.CountWords();
  EXPECT_TRUE(changes.Error.empty());
  EXPECT_TRUE(changes.ResetStatType);
  EXPECT_TRUE(changes.TreeButtonEnabled);
  EXPECT_EQ(test::ReadBytes(cat), "NUMBERS\r\n\tTEXT (1)\r\n");
  EXPECT_FALSE(s.State.RecountNeeded);
  const FrequencyReportTotals t = s.ReportTotals();
  EXPECT_EQ(t.ValidCaseCount, 3);
  EXPECT_EQ(t.TotalWordsRead, 6);      // SOME and TEXT: numbers are no words
  EXPECT_EQ(t.ExcludedWordsCount, 3);  // SOME
  EXPECT_EQ(t.CategorizedCount, 3);    // TEXT
  EXPECT_EQ(t.IncludedWordTotal, 3);   // NUMBERS
  ASSERT_EQ(s.State.WordGrid.RowCount(), 1);
  EXPECT_EQ(s.State.WordGrid.Cell(s.State, 0, 0), "NUMBERS");

  // Changing the lemmatization language empties the monitor's file.
  const fs::path monitor = dirs.folders.tempFolder / "lemm.tmp";
  dirs.Write("temp/lemm.tmp", "A\tB\t1\r\n");
  ASSERT_TRUE(fs::exists(monitor));
  s.ClearLemmaMonitor();
  EXPECT_FALSE(fs::exists(monitor));

  // Read-only: the error is shown, nothing escapes, the table is empty.
  s.Tree.SetText(s.Tree.Top(0)->Child(0), "THREE (1)");
  fs::permissions(cat, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SetRecountNeeded(s.State);
  changes = s.CountWords();
  fs::permissions(cat, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(changes.Error.find("read-only"), std::string::npos) << changes.Error;
  EXPECT_TRUE(ui.Saw("read-only"));
  EXPECT_FALSE(ui.stopButtonVisible);
  EXPECT_EQ(s.State.WordGrid.WordsShown(), 0);
  EXPECT_TRUE(s.State.RecountNeeded);
  EXPECT_EQ(test::ReadBytes(cat), "NUMBERS\r\n\tTEXT (1)\r\n");
}

// The dictionary and the exclusion list edited outside the program between
// two counts: the second count reads the edits and never saves over them.
TEST(MainSession, EditsMadeOutsideBetweenTwoCountsSurvive) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);  // "some text 1" .. "some text 3"
  const fs::path cat = dirs.Write("data/SURVEY.CAT", "NUMBERS\r\n\tONE (1)\r\n");
  const fs::path exc = dirs.Write("data/SURVEY.EXC", "SOME\r\n");
  dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nCategory List=" + cat.string() + "\r\nCategorize=1\r\nExclusion List=" +
                                    exc.string() + "\r\nExclusion=1\r\n");
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  ASSERT_TRUE(s.FormActivate());
  ASSERT_TRUE(s.CountWords().Error.empty());
  EXPECT_EQ(s.ReportTotals().ExcludedWordsCount, 3);  // SOME
  EXPECT_EQ(s.ReportTotals().CategorizedCount, 0);

  const std::string newCat = "WORDS\r\n\tSOME (1)\r\n";
  const std::string newExc = "NOTHING\r\nELSE\r\n";
  dirs.Write("data/SURVEY.CAT", newCat);
  dirs.Write("data/SURVEY.EXC", newExc);
  SetRecountNeeded(s.State);
  ASSERT_TRUE(s.CountWords().Error.empty());
  EXPECT_EQ(test::ReadBytes(cat), newCat);
  EXPECT_EQ(test::ReadBytes(exc), newExc);
  EXPECT_EQ(s.ExclusionWords, (std::vector<std::string>{"NOTHING", "ELSE"}));
  EXPECT_EQ(s.ReportTotals().ExcludedWordsCount, 0);
  EXPECT_EQ(s.ReportTotals().CategorizedCount, 3);  // SOME, under WORDS
  ASSERT_EQ(s.State.WordGrid.RowCount(), 1);
  EXPECT_EQ(s.State.WordGrid.Cell(s.State, 0, 0), "WORDS");
}

// Two instances on one dictionary: the other one saved since this one read
// the file, so this one's count does not save its edited tree over it; the
// edit stays in the tree and the user is told to reload.
TEST(MainSession, AnEditedDictionaryIsNotSavedOverAnotherProgramsChange) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  const fs::path cat = dirs.Write("data/SURVEY.CAT", "NUMBERS\r\n\tONE (1)\r\n");
  dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nCategory List=" + cat.string() + "\r\nCategorize=1\r\n");
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  ASSERT_TRUE(s.FormActivate());
  s.Tree.AddChild(s.Tree.Top(0), "APPLE (1)");
  const std::string theirs = "NUMBERS\r\n\tONE (1)\r\n\tPEAR (1)\r\n";
  dirs.Write("data/SURVEY.CAT", theirs);
  SetRecountNeeded(s.State);
  const CountOptionChanges r = s.CountWords();
  std::string told = r.Error;
  for (const std::string& m : ui.shown) told += m;
  EXPECT_NE(told.find("The dictionary " + cat.string() +
                      " was changed by another program since it was loaded; reload it and repeat your change."),
            std::string::npos)
      << told;
  EXPECT_EQ(test::ReadBytes(cat), theirs);
  EXPECT_EQ(s.Tree.Lines(), (std::vector<std::string>{"NUMBERS", "\tONE (1)", "\tAPPLE (1)"}));
}

// A count that was stopped, or that ran out of memory, is no whole count:
// Close sends the host no report and says why, and the next whole count
// sends one again.
TEST(MainSession, APartialCountSendsNoReportToTheHost) {
  for (const bool stop : {true, false}) {
    test::TestFolders dirs;
    fs::path data = SurveyTable(dirs, 40);
    test::ScriptedUiServices ui;
    TDM dm(ui);
    MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
    ASSERT_TRUE(s.FormCreate());
    ASSERT_TRUE(s.FormActivate());
    // The count pumps events as it reads; after the first pumps it is
    // stopped, or an allocation fails.
    ui.fakeClockStep = std::chrono::milliseconds(300);
    int pumps = 0;
    ui.onProcessEvents = [&] {
      if (++pumps < 3) return;
      if (stop) ui.SetStopRequested(true);
      else throw std::bad_alloc();
    };
    s.CountWords();
    ui.onProcessEvents = nullptr;
    ASSERT_GT(s.ProcessedWords(), 0) << stop;
    ASSERT_GE(pumps, 3) << stop;
    if (!stop) EXPECT_TRUE(ui.Saw("Not enough memory to count the words"));
    EXPECT_FALSE(ui.Saw("std::bad_alloc"));
    ui.shown.clear();
    EXPECT_TRUE(s.CloseClicked());
    const fs::path report = dirs.folders.programFolder / "LEXITUNE.OUT";
    EXPECT_FALSE(fs::exists(report)) << stop;
    EXPECT_EQ(ui.shown, std::vector<std::string>{std::string("info: The last count did not finish (") +
                                                 (stop ? "stopped" : "not enough memory") +
                                                 "); no report is sent to the host."});
    // A whole count: the report is sent.
    ASSERT_TRUE(s.CountWords().Error.empty());
    ui.Queue(std::vector<bool>{true});  // "Output Dialog": the report only
    EXPECT_TRUE(s.CloseClicked());
    EXPECT_TRUE(fs::exists(report)) << stop;
  }
}

// A change of many records that a killed run left half made is taken back
// when the data file is opened.
TEST(MainSession, AHalfMadeChangeOfTheDataFileIsTakenBackAtStart) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  const std::string table = test::ReadBytes(data);
  const fs::path work = data.parent_path() / ".SURVEY.DBF.new-Ab12Cd";
  dirs.Write("data/.SURVEY.DBF.new-Ab12Cd/SURVEY.DBF", "half made");
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(test::ReadBytes(data), table);
}

// A program folder that cannot be written (a system-wide install): nothing
// is written there at start and no message is shown. Close that cannot
// write the report asks, and Cancel closes without one; an options file
// that cannot be saved is reported once, not at every attempt.
TEST(MainSession, ReadOnlyFoldersAtStartAndClose) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  const fs::path program = dirs.folders.programFolder;
  dirs.Write("program/Dict/Default.exc", "THE\r\n");
  dirs.Write("program/LEXITUNE.OUT/keep", "");  // a folder holds the report's name: it cannot be written
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(program / "Dict", readOnly);
  fs::permissions(program, readOnly);
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  ASSERT_TRUE(s.FormCreate());
  ASSERT_TRUE(s.FormActivate());
  EXPECT_TRUE(ui.shown.empty()) << ui.shown[0];
  EXPECT_EQ(s.ExclusionWords, std::vector<std::string>{"THE"});
  EXPECT_FALSE(fs::exists(program / "Dict/Default.~XC"));

  ASSERT_TRUE(s.CountWords().Error.empty());
  ASSERT_GT(s.ProcessedWords(), 0);
  fs::create_directories(data.parent_path() / "SURVEY.OPT/in the way");  // the options cannot be saved
  ui.shown.clear();
  using Answer = test::ScriptedUiServices::Answer;
  const std::vector<bool> report{true};  // "Output Dialog": the report only
  // Retry, then Cancel; the second Close: Cancel.
  for (const Answer& a : std::vector<Answer>{report, 0, report, 1, report, 1}) ui.Queue(a);
  EXPECT_TRUE(s.CloseClicked());
  EXPECT_TRUE(s.CloseClicked());
  s.FormCloseQuery();
  int optionErrors = 0, reportQuestions = 0;
  for (const std::string& m : ui.shown) {
    optionErrors += m.find("options file") != std::string::npos;
    if (m.find("cannot be written to the folder " + program.string()) != std::string::npos) {
      ++reportQuestions;
      EXPECT_NE(m.find("Cancel closes without a report"), std::string::npos) << m;
    }
  }
  EXPECT_EQ(optionErrors, 1);
  EXPECT_EQ(reportQuestions, 3);
  EXPECT_TRUE(ui.AllAnswersUsed());
  fs::permissions(program, fs::perms::owner_all);
}

}  // namespace main_session_test
}  // namespace lexi

namespace lexi {
namespace main_session_test {

// The report's dendrogram box follows the clustering: offered, checked and
// hidden while it is done, unavailable otherwise.
TEST(MainSession, DendrogramOutputFollowsTheClustering) {
  test::TestFolders dirs;
  fs::path data = SurveyTable(dirs);
  test::ScriptedUiServices ui;
  TDM dm(ui);
  MainSession s({data.string(), "TEXT"}, dirs.folders, ui, dm);
  for (bool done : {true, false}) {
    s.State.ClusteringDone = done;
    s.RefreshDendrogramExtra();
    EXPECT_EQ(static_cast<bool>(s.Extras.AppendDendrogram), done);
    const CheckChoice box = FrequencyReportChoices({}, s.ReportInput().Extras)[kOutputDendrogram];
    EXPECT_EQ(box.checked, done);
    EXPECT_EQ(box.enabled, done);
    EXPECT_TRUE(box.hidden);
  }
  // A case clustering is not rerun as a keyword one.
  s.State.ClusteringDone = true;
  s.Options.ClusterWord = false;
  s.RefreshDendrogramExtra();
  EXPECT_FALSE(s.Extras.AppendDendrogram);
}

}  // namespace main_session_test
}  // namespace lexi
