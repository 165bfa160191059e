// The report file for the host: the statistics part, grids as pages of
// fixed-width text, the output dialog's choices, and the golden report.
#include "engine/FrequencyReport.h"

#include <gtest/gtest.h>

#include "platform/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace frequency_report_test {

namespace fs = std::filesystem;

// A grid of `dataColumns` data columns and two data rows.
ReportGrid Grid(int dataColumns) {
  ReportGrid g(3);
  g[0].push_back("");
  g[1].push_back("APPLE");
  g[2].push_back("PEAR");
  for (int c = 1; c <= dataColumns; ++c) {
    g[0].push_back("C" + std::to_string(c));
    g[1].push_back(std::to_string(c));
    g[2].push_back(std::to_string(100 * c));
  }
  return g;
}

// The input of the golden report: two text variables, every option line,
// and a grid of 16 data columns (two pages).
FrequencyReportInput GoldenInput() {
  FrequencyReportInput in;
  in.TextVariables = {"ANSWER1", "ANSWER2"};
  in.Totals.TotalWordsRead = 1234.5;  // rounds half to even: 1234
  in.Totals.ValidCaseCount = 40;
  in.Totals.ExcludedWordsCount = 0;
  in.Totals.CategorizedCount = 17;
  in.Totals.ProcessedWords = 987;
  in.Totals.IncludedWordTotal = 321.5;  // 322
  in.Totals.IncludedWordCount = 56;
  in.Totals.ProcessingSeconds = 0.25;
  in.FrequencyGrid = Grid(16);
  in.FrequencyGrid[0][3] = "A LONG HEADER CELL";  // its middle 10 characters
  in.FrequencyGrid[1][2] = "123456789";           // its first 7
  in.Captions.Show = "Included";
  in.Captions.SortWordList = "Keyword";
  return in;
}

AnalysisOptions GoldenOptions() {
  AnalysisOptions o;
  o.SubstitutionActive = true;
  o.ChangeL = "/data/dict/SAMPLE.CAT";
  o.ExclusionActive = true;
  o.ExclusionL = "/data/dict/Default.exc";
  o.InBraces = o.IgnoreBracket = o.InBracket = o.ProcessNumeric = o.SampleOnly = true;
  o.ValidChar2 = "_'-";
  o.SkipSize = 7;
  return o;
}

TEST(FrequencyReport, CloseWritesTheGoldenReport) {
  test::TestFolders dirs;
  fs::path out = dirs.root() / "LEXITUNE.OUT";
  dirs.Write("LEXITUNE.OUT", "an earlier run's report\r\n");
  test::ScriptedUiServices ui;
  ui.Queue(std::vector<bool>{true, true, false, false, false});
  int saves = 0;
  ASSERT_TRUE(WriteFrequencyReport(out, GoldenInput(), GoldenOptions(), [&] { ++saves; }, ui));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::Fixture("report/frequency_report.out")));
  // The dialog shows the three boxes with their labels in its group; only
  // the outputs with a writer can be chosen; the statistics and the
  // dendrogram are not shown.
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back(),
            "checks: Output Dialog {Output to TABULON notebook} (help 2)"
            " [xCurrent frequency matrix: <Included keywords sorted by Keyword>]"
            " [ -Current crosstabulation matrix: < by  sorted by  ()>]"
            " [ -Current keyword-in-context matrix: < sorted by >]");
  EXPECT_EQ(ui.statusTexts, std::vector<std::string>{"Total Word > 0"});
}

TEST(FrequencyReport, CancelLeavesTheFileAndOptionsAlone) {
  test::TestFolders dirs;
  fs::path out = dirs.Write("LEXITUNE.OUT", "kept\r\n");
  test::ScriptedUiServices ui;
  ui.Queue(std::nullopt);
  int saves = 0;
  EXPECT_FALSE(WriteFrequencyReport(out, GoldenInput(), GoldenOptions(), [&] { ++saves; }, ui));
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(test::ReadBytes(out), "kept\r\n");
}

TEST(FrequencyReport, OptionsBlockAndZeroDenominators) {
  AnalysisOptions o;
  o.SubstitutionActive = false;
  o.ExclusionActive = false;
  o.ValidChar2.clear();
  FrequencyReportTotals t;  // nothing counted, no time measured
  auto lines = FrequencyReportLines({"TEXT"}, o, t, true);
  std::vector<std::string> expected = {
      "KEYWORD FREQUENCY ANALYSIS: TEXT",
      "\r\n Options\r\n",
      "   Categorization list: None",
      "    Exclusion list: None",
      "",
      " Word Count Statistics\r\n",
      "          Total words processed: 0                    Number of cases: 0",
      "           Total words excluded: 0                     Words per case: ",
      "            Total words changed: 0          Included words per record: ",
      "           Total words included: 0                    Processing time: 0.0",
      "      Number of different words: 0                   Words per second: ",
  };
  EXPECT_EQ(lines, expected);
  // Without the statistics choice the options block ends the report.
  EXPECT_EQ(FrequencyReportLines({"TEXT"}, o, t, false).size(), 5u);
}

TEST(FrequencyReport, GridsArePagedByFifteenColumns) {
  // 14 data columns: one page without a page line.
  auto one = GridOutputLines(Grid(14), "T", "");
  ASSERT_EQ(one.size(), 6u);  // title, empty, header, empty, two rows
  EXPECT_EQ(one[2].size(), 15u + 14 * 10);
  EXPECT_EQ(one[4].substr(0, 15 + 10), "          APPLE      1   ");
  // 16 data columns: two pages; the second holds column 0 and column 16.
  auto two = GridOutputLines(Grid(16), "T", "SUB");
  std::vector<std::string> page2(two.begin() + 9, two.end());
  std::vector<std::string> expected2 = {
      "",
      "    Page 2 of 2\r\n",
      " SUB",
      "",
      std::string(15, ' ') + "   C16    ",
      "",
      "          APPLE     16   ",
      "           PEAR   1600   ",
  };
  EXPECT_EQ(two[2], "    Page 1 of 2\r\n");
  EXPECT_EQ(page2, expected2);
}

TEST(FrequencyReport, AppendingKeepsWhatTheFileHolds) {
  test::TestFolders dirs;
  fs::path out = dirs.root() / "LEXITUNE.OUT";
  AppendGridToOutput(out, Grid(1), "FIRST", "");  // no file yet: no leading empty line
  AppendGridToOutput(out, Grid(1), "SECOND", "");
  std::string bytes = test::ReadBytes(out);
  EXPECT_EQ(bytes.rfind("FIRST\r\n", 0), 0u);
  EXPECT_NE(bytes.find("      PEAR    100   \r\n\r\nSECOND\r\n\r\n"), std::string::npos);
}

TEST(FrequencyReport, HostOutputFileIsFoundAndDeletedInAnyLetterCase) {
  test::TestFolders dirs;
  const fs::path& program = dirs.folders.programFolder;
  dirs.Write("program/lexitune.out", "old");
  dirs.Write("program/Lexitune.Out", "old");
  dirs.Write("program/LEXITUNE.OUT.keep", "other");
  EXPECT_EQ(HostOutputFile(program).parent_path(), program);
  DeleteHostOutputFile(program);
  EXPECT_FALSE(fs::exists(program / "lexitune.out"));
  EXPECT_FALSE(fs::exists(program / "Lexitune.Out"));
  EXPECT_TRUE(fs::exists(program / "LEXITUNE.OUT.keep"));
  EXPECT_EQ(HostOutputFile(program), program / "LEXITUNE.OUT");
}

TEST(FrequencyReport, AReportThatCannotBeWrittenIsAClearError) {
  test::TestFolders dirs;
  fs::path program = dirs.folders.programFolder;
  fs::create_directories(program / "LEXITUNE.OUT" / "in the way");  // a folder where the file goes
  test::ScriptedUiServices ui;
  ui.Queue(std::vector<bool>{true, true, false, false, false});
  try {
    WriteFrequencyReport(HostOutputFile(program), GoldenInput(), GoldenOptions(), {}, ui);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("report file for the host cannot be written"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("LEXITUNE.OUT"), std::string::npos);
  }
}

// The report is put in place whole: when a part fails (the listing of the
// key-word-in-context grid here) there is no report, not even its start,
// and no work file; written again it is complete.
TEST(FrequencyReport, APartThatFailsLeavesNoReport) {
  test::TestFolders dirs;
  const fs::path program = dirs.folders.programFolder;
  const fs::path out = HostOutputFile(program);
  FrequencyReportInput in = GoldenInput();
  bool fail = true;
  in.Extras.SaveKwic = [&](const fs::path& report) {
    if (fail) throw FileError("Cannot write file " + report.string() + ": No space left on device");
    AppendLinesToOutput(report, {"KWIC"});
  };
  test::ScriptedUiServices ui;
  ui.Queue(std::vector<bool>{true, true, false, true, false});
  try {
    WriteFrequencyReport(out, in, GoldenOptions(), {}, ui);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file " + out.string() + ": No space left on device");
  }
  EXPECT_TRUE(fs::is_empty(program));
  fail = false;
  ui.Queue(std::vector<bool>{true, true, false, true, false});
  ASSERT_TRUE(WriteFrequencyReport(out, in, GoldenOptions(), {}, ui));
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::Fixture("report/frequency_report.out")) + "\r\nKWIC\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 1);
}

// Every call of the report's writing that changes a file, failed in turn:
// there is no report afterwards (none was there before), and the error
// names the report and the system's reason.
TEST(FrequencyReport, EveryFailingCallLeavesNoReport) {
  test::TestFolders dirs;
  const fs::path program = dirs.folders.programFolder;
  FrequencyReportInput in = GoldenInput();
  in.Extras.SaveKwic = [](const fs::path& report) { AppendLinesToOutput(report, {"KWIC"}); };
  const int points = test::WalkWriteFailures({
      .folders = {program},
      .setup =
          [&] {
            fs::remove_all(program);
            fs::create_directories(program);
          },
      .operation =
          [&] {
            test::ScriptedUiServices ui;
            ui.Queue(std::vector<bool>{true, true, false, true, false});
            WriteFrequencyReport(HostOutputFile(program), in, GoldenOptions(), {}, ui);
            return std::string("report complete");
          },
      .fileNames = {"LEXITUNE.OUT"},
      .successTexts = {"report complete"},
  });
  // The work file; the statistics, the grid and the listing, each made
  // whole in it; its mode, flush and rename.
  EXPECT_GT(points, 15);
}

}  // namespace frequency_report_test
}  // namespace lexi
