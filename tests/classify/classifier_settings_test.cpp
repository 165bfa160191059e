// The classification dialog's keys in the options file, the default list of
// feature counts, and the batch experiments' rows and lists.
#include "classify/ClassifierSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "classify/BatchExperiments.h"
#include "engine/OptionsFiles.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace classifier_settings_test {

namespace fs = std::filesystem;

}  // namespace classifier_settings_test

// Google Test looks for PrintTo by argument-dependent lookup in the namespace of the printed type,
// so it sits in lexi rather than in the test namespace; failed EXPECT_EQ on settings then print
// every field, with the text fields in quotes so an empty value or a closing space can be seen.
void PrintTo(const ClassifierSettings& s, std::ostream* os) {
  *os << s.Classifier << "," << s.ClassifierData << "," << s.Crossvalidation << "," << s.FeatureWeighting << ",'"
      << s.NBK << "'," << s.PlotX << "," << s.PlotY << "," << s.Classify << "," << s.SelectType << ",'"
      << s.NbFeatures << "'," << s.SelectionMethod << "," << s.Optimize << ",'" << s.BatchSamples << "',"
      << s.BatchSelection << "," << s.BatchOptimize << ",'" << s.SplitFile << "','" << s.SplitText << "','"
      << s.SplitClass << "'";
}

namespace classifier_settings_test {

// "from, from + step, ... up to" with each number followed by a space.
std::string Steps(int from, int step, int upTo) {
  // Steps(10, 10, 40) gives "10 20 30 40 ": each number keeps its closing space, which the
  // expected lists below rely on.
  std::string s;
  for (int n = from; n <= upTo; n += step) s += std::to_string(n) + " ";
  return s;
}

// The table pins the step lists case by case: 25 gives the tens below it and then 25 with no
// closing space, 20 and 2000 end at the step before them with a space, 149 and 150 fall on
// different step sizes, as do 14999 and 15000, and 0 gives an empty list.
TEST(MakeFeatureCountSteps, TheListsOfTheStepRule) {
  const struct {
    int n;
    std::string expected;
  } cases[] = {
      {7, "1 2 3 4 5 6 7 "},
      {20, "10 "},
      {25, "10 20 25"},
      {1500, "1000 1500"},
      {2000, "1000 "},
      {149, Steps(10, 10, 140) + "149"},
      {150, "100 150"},
      {14999, Steps(1000, 1000, 14000) + "14999"},
      {15000, Steps(2000, 2000, 14000) + "15000"},
      {30000, Steps(2000, 2000, 28000)},
      {19, Steps(1, 1, 19)},
      {0, ""},
  };
  // Streaming n into the assertion names the failing count.
  for (const auto& c : cases) EXPECT_EQ(MakeFeatureCountSteps(c.n), c.expected) << c.n;
}

TEST(ClassifierSettingsKeys, ReadWithTheirTypesAndDefaults) {
  // An empty options file gives the defaults for the count passed in; with 25, BatchSamples is "10
  // 20 25", the step list for 25 minus its closing space.
  const ClassifierSettings defaults = ReadClassifierSettings(IniFile(""), 25);
  EXPECT_EQ(defaults, DefaultClassifierSettings(25));
  EXPECT_EQ(defaults.NBK, "30");
  EXPECT_EQ(defaults.SelectType, 3);
  EXPECT_EQ(defaults.NbFeatures, "100");
  EXPECT_EQ(defaults.SelectionMethod, 1);
  EXPECT_TRUE(defaults.Optimize);
  EXPECT_EQ(defaults.BatchSamples, "10 20 25");
  EXPECT_EQ(defaults.BatchSelection, 1);
  EXPECT_TRUE(defaults.BatchOptimize);
  EXPECT_EQ(defaults.Classifier, 0);

  // Every key set, spelt in another letter case where the file may.
  const IniFile ini(
      "[lexitune]\r\nClassifier=1\r\nClassifier data=2\r\nCrossvalidation=3\r\nFeature Weighting=2\r\nNBK=12\r\n"
      "Plot X=1\r\nPlot Y=2\r\nClassify=2\r\nSelect type=1\r\nNb features=55\r\nSelection method=0\r\n"
      "Optimize=0\r\nBatch samples=5 10\r\nBatch selection=2\r\nBatch Optimize=0\r\nSplit file=C:\\t\\x.dbf\r\n"
      "Split text=TXT\r\nSplit class=CLS\r\n");
  // The section is spelt "[lexitune]" here and "[Lexitune]" below, and both are read.
  const ClassifierSettings s = ReadClassifierSettings(ini, 25);
  // Fields in aggregate order; "Optimize=0" and "Batch Optimize=0" read as false, and the split
  // paths stay as written, backslashes included.
  const ClassifierSettings expected{1, 2, 3, 2, "12", 1, 2, 2, 1, "55", 0, false, "5 10", 2, false,
                                    "C:\\t\\x.dbf", "TXT", "CLS"};
  EXPECT_EQ(s, expected);
  // A key that is not a number reads as its default; texts are kept as text.
  const ClassifierSettings odd =
      ReadClassifierSettings(IniFile("[Lexitune]\r\nClassifier=x\r\nNBK=abc\r\nOptimize=no\r\n"), 7);
  // "x" is not a number, so Classifier keeps its default 0; "no" leaves Optimize at its default
  // true, while NBK, a text field, keeps "abc".
  EXPECT_EQ(odd.Classifier, 0);
  EXPECT_EQ(odd.NBK, "abc");
  EXPECT_TRUE(odd.Optimize);
}

TEST(ClassifierSettingsKeys, WrittenAndReadBackKeepingEveryOtherByte) {
  const std::string before =
      "; project of the sibling program\r\n[Other]\r\nKeep=1\r\n\r\n[Lexitune]\r\nMaxPct=40\r\nClassifier=0\r\n"
      "[Last]\nx=y\n";
  IniFile ini(before);
  ClassifierSettings s = DefaultClassifierSettings(100);
  // A value is read trimmed, as the profile functions read it: the list's
  // closing space does not come back.
  ASSERT_EQ(s.BatchSamples.back(), ' ');
  // Without dropping the space the round trip at the next read would differ in BatchSamples and
  // the comparison would fail.
  s.BatchSamples.pop_back();
  s.Classifier = 1;
  s.Optimize = false;
  s.SplitFile = "/data/test.dbf";
  WriteClassifierSettings(s, ini);
  const std::string after = ini.ToBytes();
  EXPECT_EQ(ReadClassifierSettings(IniFile(after), 100), s);
  EXPECT_NE(after.find("Classifier=1\r\n"), std::string::npos);
  EXPECT_NE(after.find("Optimize=0\r\n"), std::string::npos);
  // The defaults have BatchOptimize true, so the key is written as 1.
  EXPECT_NE(after.find("Batch Optimize=1\r\n"), std::string::npos);
  // rfind at position 0 checks a prefix: the comment, the other section, the blank line and the
  // unknown MaxPct key before the written keys come back byte for byte.
  EXPECT_EQ(after.rfind("; project of the sibling program\r\n[Other]\r\nKeep=1\r\n\r\n[Lexitune]\r\nMaxPct=40\r\n", 0), 0u);
  // The later section keeps its bare LF line ends.
  EXPECT_NE(after.find("[Last]\nx=y\n"), std::string::npos);
}

// The data file lives under the test root; the options files tested below sit beside it, named
// after its stem with the options extension.
struct Project {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  fs::path data;
  RunSettings run{t.folders};
  Project() {
    data = t.root() / "data" / "Study.dbf";
    fs::create_directories(data.parent_path());
    run.DataFileName = data;
  }
  fs::path Beside(const std::string& name) const { return data.parent_path() / name; }
};

// Without Study.OPT, loading gives an empty result and saving fails without creating either file
// or showing any message.
TEST(ClassifierSettingsFile, NoOptionsFileMeansNothingIsReadOrWritten) {
  Project p;
  EXPECT_FALSE(LoadClassifierSettings(p.run, 10, p.ui));
  EXPECT_FALSE(SaveClassifierSettings(p.run, DefaultClassifierSettings(10), p.ui));
  EXPECT_FALSE(fs::exists(p.Beside("Study.OPT")));
  EXPECT_FALSE(fs::exists(p.Beside("Study.WPJ")));
  EXPECT_TRUE(p.ui.shown.empty());
}

// OptionsExtension ".WPJ" makes the project file the one read and written: NBK comes back as 9
// from it, not 3 from Study.OPT, which is left untouched.
TEST(ClassifierSettingsFile, AProjectFileKeepsEveryOtherByte) {
  Project p;
  const std::string project = "[Project]\r\nName=Study\r\n\r\n[Lexitune]\r\nNBK=9\r\nMaxPct=40\r\n";
  WriteFileBytesAtomic(p.Beside("Study.WPJ"), project);
  WriteFileBytesAtomic(p.Beside("Study.OPT"), "[Lexitune]\r\nNBK=3\r\n");
  p.run.OptionsExtension = ".WPJ";
  auto read = LoadClassifierSettings(p.run, 10, p.ui);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->NBK, "9");
  read->BatchSamples = "1 2 3";
  ASSERT_TRUE(SaveClassifierSettings(p.run, *read, p.ui));
  const std::string after = test::ReadBytes(p.Beside("Study.WPJ"));
  EXPECT_EQ(after.rfind("[Project]\r\nName=Study\r\n\r\n[Lexitune]\r\nNBK=9\r\nMaxPct=40\r\n", 0), 0u) << after;
  EXPECT_EQ(ReadClassifierSettings(IniFile(after), 10), *read);
  EXPECT_EQ(test::ReadBytes(p.Beside("Study.OPT")), "[Lexitune]\r\nNBK=3\r\n");
  EXPECT_TRUE(p.ui.shown.empty());
}

TEST(ClassifierSettingsFile, AReadOnlyOrUnreadableFileIsReportedOnceAndStaysAsItWas) {
  Project p;
  const fs::path opt = p.Beside("Study.OPT");
  WriteFileBytesAtomic(opt, "[Lexitune]\r\nNBK=9\r\n");
  // Removing every write bit makes the save fail.
  fs::permissions(opt, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ClassifierSettings s = DefaultClassifierSettings(10);
  s.NBK = "12";
  EXPECT_FALSE(SaveClassifierSettings(p.run, s, p.ui));
  ASSERT_EQ(p.ui.shown.size(), 1u);
  EXPECT_EQ(p.ui.shown[0].rfind("error: Cannot save the options file ", 0), 0u) << p.ui.shown[0];
  EXPECT_EQ(test::ReadBytes(opt), "[Lexitune]\r\nNBK=9\r\n");
  // Write permission comes back before the file is removed below.
  fs::permissions(opt, fs::perms::owner_write, fs::perm_options::add);
  // A folder where the file should be cannot be read: one message.
  fs::remove(opt);
  // A folder at the options path cannot be read, so the load fails and adds exactly one message to
  // the earlier one.
  fs::create_directories(opt);
  EXPECT_FALSE(LoadClassifierSettings(p.run, 10, p.ui));
  EXPECT_EQ(p.ui.shown.size(), 2u);
  EXPECT_TRUE(p.ui.Saw("error: Cannot read the options file "));
}

// ---- Batch rows ----

TEST(BatchRows, TextsOfEveryCombinationParseBackToTheSameSettings) {
  // Every combination is tried: 2 methods, 4 value kinds, 4 weightings, 3 statistics, 8 box
  // patterns and 5 test methods, 3840 in all.
  int checked = 0;
  for (int method = 0; method < 2; ++method)
    for (int kind = 0; kind < 4; ++kind)
      for (int weighting = 0; weighting < 4; ++weighting)
        for (int statistic = 0; statistic < 3; ++statistic)
          for (int boxes = 0; boxes < 8; ++boxes)
            for (int test = 0; test < 5; ++test) {
              BatchRowSettings s;
              s.Method = method;
              // K runs from 7 to 14 with the box pattern, so each K-nearest row carries its own K
              // through the texts.
              s.K = 7 + boxes;
              s.ValueKind = kind;
              s.Weighting = weighting;
              s.Statistic = statistic;
              s.Quantities = "20 60";
              // Bit 0 of boxes sets Cycle, bit 1 Optimization only when Cycle is off, and bit 2
              // Contrast.
              s.Cycle = boxes & 1;
              // "Optimization" and "Cycle through classes" exclude each other.
              s.Optimization = !s.Cycle && (boxes & 2);
              s.Contrast = boxes & 4;
              s.TestMethod = test;
              // A naive-Bayes row's texts carry no K: the reading keeps the default.
              BatchRowSettings expected = s;
              if (method == 0) expected.K = BatchRowSettings{}.K;
              EXPECT_EQ(ParseBatchRowTexts(BatchRowTexts(s)), expected) << BatchPrefix(s);
              ++checked;
            }
  EXPECT_EQ(checked, 2 * 4 * 4 * 3 * 8 * 5);
}

TEST(BatchRows, TheTextsOfTheColumns) {
  BatchRowSettings s;
  s.Method = 1;
  s.K = 12;
  s.ValueKind = 2;
  s.Weighting = 3;
  s.Statistic = 2;
  s.Quantities = "5 10";
  s.Optimization = true;
  s.Contrast = true;
  s.TestMethod = 4;
  const auto t = BatchRowTexts(s);
  EXPECT_EQ(t[0], "K-Nearest Neighbour (12)");
  EXPECT_EQ(t[1], "Percentage of words x MAX");
  EXPECT_EQ(t[2], "5 10");
  EXPECT_EQ(t[3], "Max Biserial r (opt) /O");
  EXPECT_EQ(t[4], "External data");
  EXPECT_EQ(BatchPrefix(s), "K-Nearest Neighbour (12) Percentage of words x MAX Max Biserial r (opt) /O");
  // The status text pads the letter and the count with two spaces on each side.
  EXPECT_EQ(BatchCountStatus("P", 60), "  P 60  ");
  s = BatchRowSettings{};
  s.Cycle = true;
  // With both set, the statistic's text shows "(cycle)", not "(opt)".
  s.Optimization = true;  // the cycle wins the text
  const auto u = BatchRowTexts(s);
  EXPECT_EQ(u[0], "Naive Bayes");
  EXPECT_EQ(u[1], "Case occurrence");
  EXPECT_EQ(u[3], "Global chi-square (cycle)");
  EXPECT_EQ(u[4], "20 folds crossvalidation");
}

// A repeated count is kept once at its first place, a field that is not a number is skipped, and
// only spaces separate fields, so "3\t4" is a single field that is not a number.
TEST(BatchRows, FeatureCountLists) {
  const struct {
    std::string text;
    std::vector<int> counts;
  } cases[] = {
      {"20 20 60", {20, 60}},
      {"  60   20 60 ", {60, 20}},
      {"", {}},
      {"5 x 7", {5, 7}},
      {"3\t4", {}},  // one field that is not a number
  };
  for (const auto& c : cases) EXPECT_EQ(FeatureCounts(c.text), c.counts) << c.text;
  // At most 100 fields, repeated ones counting.
  std::string many;
  // The text holds ten 1s and then 11 to 120; of its first 100 fields the 1s collapse to one value
  // and 11 to 100 add 90, giving 91 counts that end at 100.
  for (int i = 1; i <= 120; ++i) many += std::to_string(i <= 10 ? 1 : i) + " ";
  const std::vector<int> counts = FeatureCounts(many);
  ASSERT_EQ(counts.size(), 91u);
  EXPECT_EQ(counts.front(), 1);
  EXPECT_EQ(counts.back(), 100);
}

TEST(BatchRows, QuantityKeysAndDurations) {
  // Digits, space, backspace, tab and carriage return are the only keys tested as accepted.
  for (char c : std::string("0123456789 \b\t\r")) EXPECT_TRUE(QuantityKeyAccepted(c)) << int(c);
  for (char c : std::string("a-.,x!")) EXPECT_FALSE(QuantityKeyAccepted(c)) << c;
  // Seconds are cut, not rounded, and not turned into minutes: 61.9 gives "61s".
  EXPECT_EQ(DurationText(0.4), "0s");
  EXPECT_EQ(DurationText(61.9), "61s");
}

}  // namespace classifier_settings_test
}  // namespace lexi
