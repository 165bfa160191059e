// Norm and word-frequency files: the cells against the reference of
// tools/make_norm_reference.py, the files against hand-written goldens, the
// comparison of a count with its own norms, with norms of another level,
// with a frequency file whose words now belong to categories, bad files,
// and the settings-difference message.
#include "analysis/NormComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/CompiledDictionary.h"
#include "engine/NumberFormat.h"
#include "engine/RunState.h"
#include "engine/UiHelpers.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace norm_comparison_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* kSettings = "D:\\Dict\\STUDY.CAT\t\t\t\t1\tFFFFFTFFFFFFTT\t30\t30\t_'-";

std::optional<double> Field(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return std::stod(text);
}

void ExpectNear(std::optional<double> got, std::optional<double> want, double tolerance, const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_NEAR(*got, *want, tolerance * std::max(1.0, std::fabs(*want))) << what;
  }
}

TEST(NormComparison, CellsMatchTheReference) {
  const auto rows = test::ReadFixtureCsv("norms/cells.csv");
  ASSERT_GE(rows.size(), 10u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0] + "," + r[1] + "," + r[2] + "," + r[3]);
    const double f = std::stod(r[0]), value = std::stod(r[1]), N = std::stod(r[2]);
    const NormCells c = ComputeNormCells(f, value / kNormScale, N, r[3] == "1");
    ExpectNear(c.Expected, Field(r[4]), 1e-12, "expected");
    ExpectNear(c.Deviation, Field(r[5]), 1e-12, "deviation");
    ExpectNear(c.Z, Field(r[6]), 1e-12, "z");
    // P is twice the normal tail, whose absolute error is below 7.5e-8.
    ExpectNear(c.P, Field(r[7]), 1.5e-7, "p");
    EXPECT_EQ(FormatNormCells(c), (Texts{r[8], r[9], r[10], r[11]}));
  }
}

TEST(NormComparison, PerTenMillionRoundsHalvesToEven) {
  for (const auto& r : test::ReadFixtureCsv("norms/per_ten_million.csv")) {
    SCOPED_TRACE(r[0] + "/" + r[1]);
    EXPECT_EQ(PerTenMillion(std::stod(r[0]), std::stod(r[1])), std::stoll(r[2]));
  }
}

// Keywords with their frequencies (slot 1) and the words read.
void SetKeywords(RunState& s, const std::vector<std::pair<std::string, double>>& keywords, double total) {
  s.KeywordFreqList.Clear();
  for (const auto& [word, freq] : keywords) s.KeywordFreqList.SetValue(s.KeywordFreqList.Add(word), 1, freq);
  s.TotalWordsRead = total;
}

TEST(NormComparison, FilesMatchTheirGoldens) {
  struct Case {
    bool sortByName;
    double total;
    std::vector<double> freqs;  // of apple, Cat, dog, ETE
    const char* golden;
  };
  const Case cases[] = {
      // 50 among 10,000 words: 50000.
      {true, 10000, {0, 3, 50, 1}, "norms/count.wnorm"},
      // 3/256 and 5/256 are x.5 per ten million: to even; the list's order.
      {false, 256, {1, 3, 5, 0.5}, "norms/count.wfreq"},
  };
  test::TestFolders dirs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    test::ScriptedUiServices ui;
    RunState s(ui);
    SetKeywords(s, {{"apple", c.freqs[0]}, {"Cat", c.freqs[1]}, {"dog", c.freqs[2]}, {"\xC9T\xC9", c.freqs[3]}},
                c.total);
    const fs::path out = dirs.root() / fs::path(c.golden).filename();
    SaveNormFile(out, s, kSettings, c.sortByName);
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::Fixture(c.golden)));
  }
}

TEST(NormComparison, SavingRefusesAnEmptyCountAndNamesAFileItCannotWrite) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  RunState s(ui);
  SetKeywords(s, {{"DOG", 2}}, 0);
  const fs::path out = dirs.Write("old.wnorm", "before");
  EXPECT_THROW(SaveNormFile(out, s, kSettings, true), NormError);
  EXPECT_EQ(test::ReadBytes(out), "before");
  s.TotalWordsRead = 10;
  const fs::path missing = dirs.root() / "no such folder" / "x.wnorm";
  try {
    SaveNormFile(missing, s, kSettings, true);
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

TEST(NormComparison, ParsingKeepsBadLinesAsTheFileKindSays) {
  const std::string text = std::string("only a name\r\n") +     // no settings line: this is it
                           "ZED\t12\n"
                           "\tdropped\n"                         // empty name
                           "NOTAB\r"                              // no TAB
                           "HUGE\t99999999999999999999\r\n"      // beyond 64 bits
                           "WORD\tabc\r\n"
                           "SPACE\t 7\r\n" +
                           std::string("\x01\x02\xff\x80\t\x00\x9f\n", 8) +  // binary bytes
                           "ALPHA\t-3\r\n" +
                           std::string(100000, 'L') + "\t5\r\n";
  for (int64_t stand : {kNormNotANumber, kFrequencyNotANumber}) {
    SCOPED_TRACE(stand);
    const ComparisonFile f = ParseComparisonFile(text, stand);
    EXPECT_EQ(f.SettingsLine, "only a name");
    Texts names;
    for (uint32_t i : f.SortedOrder()) names.push_back(f.Lines[i].Name.size() > 20 ? "LONG" : f.Lines[i].Name);
    EXPECT_EQ(names, (Texts{"\x01\x02\xff\x80", "ALPHA", "HUGE", "LONG", "NOTAB", "SPACE", "WORD", "ZED"}));
    auto value = [&](const std::string& name) { return f.Find(name) ? f.Find(name)->Value : 12345; };
    EXPECT_EQ(value("ZED"), 12);
    EXPECT_EQ(value("ALPHA"), -3);
    for (const char* bad : {"NOTAB", "HUGE", "WORD", "SPACE", "\x01\x02\xff\x80"}) {
      EXPECT_EQ(value(bad), stand) << bad;
      EXPECT_FALSE(f.Find(bad)->IsNumber) << bad;
    }
    EXPECT_EQ(value(std::string(100000, 'L')), 5);
  }
  const ComparisonFile empty = ParseComparisonFile("", kNormNotANumber);
  EXPECT_EQ(empty.SettingsLine, "");
  EXPECT_TRUE(empty.Lines.empty());
}

TEST(NormComparison, TheCacheReadsAChangedFileAgainAndNamesAnUnreadableOne) {
  test::TestFolders dirs;
  const fs::path file = dirs.Write("a.wnorm", "S\r\nA\t1\r\n");
  ComparisonFileCache cache;
  EXPECT_EQ(cache.Load(file, kNormNotANumber).Find("A")->Value, 1);
  dirs.Write("a.wnorm", "S\r\nA\t22\r\n");
  EXPECT_EQ(cache.Load(file, kNormNotANumber).Find("A")->Value, 22);
  // Same size and time: the kept file serves.
  const auto time = fs::last_write_time(file);
  dirs.Write("a.wnorm", "S\r\nA\t33\r\n");
  fs::last_write_time(file, time);
  EXPECT_EQ(cache.Load(file, kNormNotANumber).Find("A")->Value, 22);
  // The other kind of file is parsed anew.
  EXPECT_EQ(cache.Load(file, kFrequencyNotANumber).Find("A")->Value, 33);
  const fs::path gone = dirs.root() / "gone.wnorm";
  try {
    cache.Load(gone, kNormNotANumber);
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(gone.string()), std::string::npos) << e.what();
  }
  // A file past the limit (sparse: nothing is written) is refused before
  // it is read, with its name and the limit; the kept file stays.
  const fs::path huge = dirs.Write("huge.wnorm", "S\r\nA\t1\r\n");
  fs::resize_file(huge, kMaxComparisonFileBytes + 1);
  try {
    cache.Load(huge, kNormNotANumber);
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(huge.string() + " is larger than 64 MB"), std::string::npos) << e.what();
  }
  EXPECT_EQ(cache.Load(file, kFrequencyNotANumber).Find("A")->Value, 33);
}

TEST(NormComparison, SettingsDifferenceMessage) {
  const std::string current = std::string("/data/STUDY.CAT\t/data/STOP.EXC\tEnglish\t\t1\t") +
                              "FFFFFTFFFFFFTT\t30\t30\t_'-";
  test::ScriptedUiServices ui;
  // Same settings, other letter case of the names compared without it.
  EXPECT_TRUE(CompareDictionarySettings(
      "/data/STUDY.CAT\t/DATA/stop.exc\tENGLISH\t\t1\tFFFFFTFFFFFFTT\t1\t2\tx", current, true, ui));
  EXPECT_TRUE(ui.shown.empty());
  // Every compared field differs; the dictionary path is a Windows one.
  const std::string stored = "C:\\Dict\\STUDY.CAT\t\t\tUPPER\t2\tTTFFFFFFFFTT";
  EXPECT_FALSE(CompareDictionarySettings(stored, current, false, ui));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(CompareDictionarySettings(stored, current, true, ui));
  const std::string golden =
      "info: *** WARNING - DICTIONARY SETTINGS DIFFERS ***\r\n"
      "\r\n"
      "Preprocessing setting used for those norms: UPPER\r\n"
      "Lemmatization setting used for those norms: <NONE>\r\n"
      "Exclusion setting used for those norms: <NONE>\r\n"
      "Dictionary used for those norms: C:\\Dict\\STUDY.CAT /data/STUDY.CAT\r\n"
      "   Level of analysis different (Level=2)\r\n"
      "Category only setting used: True\r\n"
      "Use full path name: True\r\n"
      "Exclude words equal to category name : False\r\n"
      "Accept numeric characters : True\r\n"
      "Case sensitive : True";
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0], golden);
  // No settings line at all: the fields read as empty, letters as blanks.
  const SettingsDifference d = CompareSettingLines("", current);
  EXPECT_FALSE(d.SameLevel);
  // Lemmatization, exclusion, dictionary, level and the five letters.
  EXPECT_EQ(d.Lines.size(), 9u);
}

// A count: ANIMAL (a category), CAT, FISH and BIRD, 1000 words read.
struct Count {
  test::ScriptedUiServices ui;
  RunState s{ui};
  CompiledDictionary dict;
  explicit Count(const std::vector<std::pair<std::string, double>>& words = {
                     {"ANIMAL", 10}, {"CAT", 3}, {"FISH", 2}, {"BIRD", 1}}) {
    for (const auto& [w, f] : words) {
      s.WordFreqList.SetValue(s.WordFreqList.Add(w), 1, f);
      s.KeywordFreqList.SetValue(s.KeywordFreqList.Add(w), 1, f);
    }
    s.TotalWordsRead = 1000;
    // ANIMAL: DOG, DOG* and HORSE.
    for (const char* entry : {"DOG", "DOG*", "HORSE"}) dict.InclusionList.SetItemText(dict.InclusionList.Add(entry), "ANIMAL");
    dict.PrepareInclusionMatchLists();
    dict.ExclusionList.Add("FISH");
    dict.PrepareExclusionMatchLists();
    FillWordGrid(s);
  }
  // Column c of every row, by word.
  std::map<std::string, std::string> Column(int c) const {
    std::map<std::string, std::string> out;
    for (int r = 0; r < s.WordGrid.RowCount(); ++r) out[s.WordGrid.Cell(s, r, 0)] = s.WordGrid.Cell(s, r, c);
    return out;
  }
};

TEST(NormComparison, ACountAgainstItsOwnNorms) {
  Count c({{"ANIMAL", 10}, {"CAT", 3}, {"FISH", 7}, {"BIRD", 1}});
  c.s.TotalWordsRead = 7;  // shares that do not come out exactly
  const ComparisonFile f =
      ParseComparisonFile(JoinLinesCrlf(NormFileLines(c.s, kSettings, true)), kNormNotANumber);
  ASSERT_TRUE(ApplyNormFile(c.s, f, true, c.dict));
  ASSERT_EQ(c.s.WordGrid.ColumnCount(), 12);
  EXPECT_EQ(c.s.WordGrid.Header(11), "P (2-tails)");
  for (int r = 0; r < c.s.WordGrid.RowCount(); ++r) {
    SCOPED_TRACE(c.s.WordGrid.Cell(c.s, r, 0));
    const double freq = std::stod(c.s.WordGrid.Cell(c.s, r, 1));
    EXPECT_EQ(c.s.WordGrid.Cell(c.s, r, 8), FormatFixed(freq, 1));
    EXPECT_EQ(c.s.WordGrid.Cell(c.s, r, 9), "0.0%");
    EXPECT_EQ(c.s.WordGrid.Cell(c.s, r, 10), "0.00");
    EXPECT_EQ(c.s.WordGrid.Cell(c.s, r, 11), "1.000");
  }
  // Another display: the columns go.
  c.s.Show = ShowMode::All;
  FillWordGrid(c.s);
  EXPECT_FALSE(ApplyNormFile(c.s, f, true, c.dict));
  EXPECT_EQ(c.s.WordGrid.ColumnCount(), 8);
}

TEST(NormComparison, NormsOfAnotherLevelGiveOnlyCategorySums) {
  Count c;
  // DOG 2000 + DOGS 1000 (DOG*; DOG matches it too) + HORSE "x" (nothing
  // taken off) for ANIMAL; the file's own ANIMAL and CAT lines are used
  // only at the same level; BIRD's value beyond 64 bits is blank.
  const std::string text = std::string(kSettings) +
                           "\r\nANIMAL\t7000\r\nCAT\t30000\r\nDOG\t2000\r\nDOGS\t1000\r\nHORSE\tx\r\n"
                           "BIRD\t99999999999999999999\r\nFISH\t0\r\n";
  const ComparisonFile f = ParseComparisonFile(text, kNormNotANumber);
  ApplyNormFile(c.s, f, false, c.dict);
  // DOG counts for the entry DOG and for the pattern DOG*.
  EXPECT_EQ(c.Column(8), (std::map<std::string, std::string>{
                             {"ANIMAL", "0.5"}, {"BIRD", ""}, {"CAT", ""}, {"FISH", ""}}));
  ApplyNormFile(c.s, f, true, c.dict);
  EXPECT_EQ(c.Column(8), (std::map<std::string, std::string>{
                             {"ANIMAL", "0.7"}, {"BIRD", ""}, {"CAT", "3.0"}, {"FISH", ""}}));
  EXPECT_EQ(c.Column(9)["CAT"], "0.0%");
}

TEST(NormComparison, FrequencyFileWordsGoToTheirCategoryRows) {
  Count c;
  AnalysisOptions o;
  const std::string text = std::string(kSettings) +
                           "\r\ndog\t10000\r\nDOGS\t5000\r\nCAT\t2000\r\nFISH\t3000\r\nBIRD\tx\r\nANIMAL\t7\r\n"
                           "HORSE\t99999999999999999999\r\n";
  const ComparisonFile f = ParseComparisonFile(text, kFrequencyNotANumber);
  ApplyFrequencyFile(c.s, f, c.dict, o, nullptr);
  // dog (letter case normalised) and DOGS go to ANIMAL; the file's own
  // ANIMAL line is not a plain word of the grid; FISH is excluded; BIRD
  // is not a number.
  for (int r = 0; r < c.s.WordGrid.RowCount(); ++r) {
    const std::string w = c.s.WordGrid.Cell(c.s, r, 0);
    const double share = c.s.WordGrid.RowShare(r);
    if (w == "ANIMAL") {
      EXPECT_DOUBLE_EQ(share, 15000 / kNormScale);
    } else if (w == "CAT") {
      EXPECT_DOUBLE_EQ(share, 2000 / kNormScale);
    } else {
      EXPECT_TRUE(std::isnan(share)) << w;
    }
  }
  EXPECT_EQ(c.Column(8)["ANIMAL"], "1.5");
  // (10 - 1.5) / 1.5
  EXPECT_EQ(c.Column(9)["ANIMAL"], "566.7%");
  // The count's matched words are untouched by the look-ups.
  EXPECT_EQ(c.dict.MatchedWords.Count(), 0);
}

TEST(NormComparison, FrequencyFileNamesAreLemmatizedWhenLemmatizationIsOn) {
  // The small language of the lemmatizer's tests: CATS gives CAT.
  test::TestFolders dirs;
  const fs::path proof = dirs.folders.programFolder / "proof";
  fs::create_directories(proof);
  for (const char* f : {"mini.lem", "mini.lex", "lemmas.wl", "words.wl"})
    fs::copy_file(test::Fixture(std::string("lemmatizer/") + f), proof / f);
  const ComparisonFile f =
      ParseComparisonFile(std::string(kSettings) + "\r\nCATS\t7000\r\nCAT\t3000\r\n", kFrequencyNotANumber);
  for (bool lemmatize : {false, true}) {
    SCOPED_TRACE(lemmatize);
    Count c;
    TLemmatizer lemmatizer(LanguageRuleFileName("mini"), dirs.folders.programFolder, c.ui);
    ASSERT_TRUE(lemmatizer.Loaded);
    ApplyFrequencyFile(c.s, f, c.dict, AnalysisOptions{}, lemmatize ? &lemmatizer : nullptr);
    EXPECT_EQ(c.Column(8)["CAT"], lemmatize ? "1.0" : "0.3");
  }
}

}  // namespace norm_comparison_test
}  // namespace lexi
