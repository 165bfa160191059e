#include "engine/UiHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/FrequencyTable.h"
#include "engine/RunState.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace ui_helpers_test {

using Texts = std::vector<std::string>;

void AddWord(RunState& s, const std::string& word, double freq, double cases) {
  int i = s.WordFreqList.Add(word);
  s.WordFreqList.SetValue(i, 1, freq);
  s.WordFreqList.SetValue(i, 2, cases);
}

void SetDuration(RunState& s, double seconds) {
  s.CountStartTime = UiServices::Clock::time_point{} + std::chrono::hours(1);
  s.CountEndTime = s.CountStartTime +
                   std::chrono::duration_cast<UiServices::Clock::duration>(std::chrono::duration<double>(seconds));
}

Texts RowWords(const RunState& s) {
  Texts out;
  for (int r = 0; r < s.WordGrid.RowCount(); ++r) out.push_back(s.WordGrid.Cell(s, r, 0));
  return out;
}

Texts RowCells(const RunState& s, int row) {
  Texts out;
  for (int c = 0; c < kWordGridColumns; ++c) out.push_back(s.WordGrid.Cell(s, row, c));
  return out;
}

// Four words, two of them keywords, one keyword never counted (kept with
// frequency 0, as "Leave categories equal to zero" does).
struct Fixture {
  test::ScriptedUiServices ui;
  RunState s{ui};
  Fixture() {
    AddWord(s, "APPLE", 3, 2);
    AddWord(s, "BANANA", 5, 3);
    AddWord(s, "CHERRY", 2, 1);
    AddWord(s, "DATE", 0, 0);
    s.KeywordFreqList.Add("APPLE");
    s.KeywordFreqList.Add("CHERRY");
    s.KeywordFreqList.Add("NEVERSEEN");
    s.ZeroKeywords.Add("DATE");
    s.TotalWordsRead = 20;
    s.ValidCaseCount = 4;
    s.ExcludedCases = 1;
  }
};

TEST(FillWordGrid, RowsTotalsAndCellsOfEachShowMode) {
  Fixture f;
  RunState& s = f.s;
  int filled = 0;
  s.WordGridFilled = [&] { ++filled; };

  s.Show = ShowMode::All;
  FillWordGrid(s);
  EXPECT_EQ(RowWords(s), (Texts{"APPLE", "BANANA", "CHERRY", "DATE"}));
  EXPECT_EQ(s.ProcessedWords, 10);
  EXPECT_EQ(s.IncludedWordTotal, 5);
  EXPECT_EQ(s.IncludedWordCount, 3);  // APPLE, CHERRY + one zero keyword
  EXPECT_EQ(s.WordGrid.ShownTotal(), 10);
  // freq 5 of shown 10, processed 10, total read 20; 3 of 4 cases;
  // 5 x ln(4/3) = 1.438.
  EXPECT_EQ(RowCells(s, 1), (Texts{"BANANA", "  5", "50.0%", "50.0%", "25.0%", "3", "75.0%", "1.4"}));

  s.Show = ShowMode::Included;
  FillWordGrid(s);
  EXPECT_EQ(RowWords(s), (Texts{"APPLE", "CHERRY", "DATE"}));
  EXPECT_EQ(s.WordGrid.ShownTotal(), 5);
  EXPECT_EQ(RowCells(s, 0), (Texts{"APPLE", "  3", "60.0%", "30.0%", "15.0%", "2", "50.0%", "2.1"}));
  // No case: TF\x95IDF cannot be computed and stays empty.
  EXPECT_EQ(RowCells(s, 2), (Texts{"DATE", "  0", "0.0%", "0.0%", "0.0%", "0", "0.0%", ""}));

  s.Show = ShowMode::Leftover;
  FillWordGrid(s);
  // The never-counted keyword belongs to "Included", not here.
  EXPECT_EQ(RowWords(s), (Texts{"BANANA"}));
  EXPECT_EQ(s.WordGrid.ShownTotal(), 5);
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 2), "100.0%");
  EXPECT_EQ(filled, 3);

  // Typed values behind the cells, for sorting.
  EXPECT_EQ(s.WordGrid.Value(s, 0, 1), 5.0);
  EXPECT_EQ(s.WordGrid.Value(s, 0, 0), std::nullopt);
}

TEST(FillWordGrid, NothingToShowGivesOneEmptyRow) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  AddWord(s, "ALPHA", 4, 2);
  AddWord(s, "BETA", 1, 1);
  s.ValidCaseCount = 2;
  s.TotalWordsRead = 5;

  // Keywords exist, but none was found.
  s.KeywordFreqList.Add("GAMMA");
  s.Show = ShowMode::Included;
  FillWordGrid(s);
  ASSERT_EQ(s.WordGrid.RowCount(), 1);
  EXPECT_EQ(RowCells(s, 0), Texts(kWordGridColumns, ""));
  EXPECT_EQ(s.WordGrid.WordsShown(), 0);
  EXPECT_EQ(s.LastCountStatus.substr(0, 17), "Shown: 0  Unique:");

  // Without keywords every word is included, and nothing is left over.
  s.KeywordFreqList.Clear();
  FillWordGrid(s);
  EXPECT_EQ(RowWords(s), (Texts{"ALPHA", "BETA"}));
  EXPECT_EQ(s.IncludedWordCount, 2);
  s.Show = ShowMode::Leftover;
  FillWordGrid(s);
  EXPECT_EQ(RowWords(s), (Texts{""}));
  EXPECT_EQ(s.WordGrid.WordIndex(0), FrequencyTable::kEmptyRow);
}

TEST(FillWordGrid, TfIdfAndPercentagesWithZeroTotals) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  AddWord(s, "EVERY", 7, 4);  // in every valid case
  AddWord(s, "NONE", 0, 0);
  s.ValidCaseCount = 4;
  s.TotalWordsRead = 0;  // e.g. categories kept at zero and nothing read
  s.Show = ShowMode::All;
  FillWordGrid(s);
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 7), "0.0");
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 4), "");  // freq / 0 total read: blank, never "nan%"
  EXPECT_EQ(s.WordGrid.Cell(s, 1, 7), "");

  // No valid case at all: case percentages and TF\x95IDF are blank.
  s.ValidCaseCount = 0;
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 6), "");
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 7), "");

  // Only never-counted words: every percentage is blank.
  test::ScriptedUiServices ui2;
  RunState z{ui2};
  AddWord(z, "ZERO", 0, 0);
  z.Show = ShowMode::All;
  FillWordGrid(z);
  EXPECT_EQ(RowCells(z, 0), (Texts{"ZERO", "  0", "", "", "", "0", "", ""}));
}

TEST(FillWordGrid, PercentageAndFrequencyFormats) {
  Fixture f;
  RunState& s = f.s;
  s.Show = ShowMode::Included;
  FillWordGrid(s);
  SetPercentDecimals(s, 2);
  EXPECT_EQ(s.PercentFormat, "%3.2f%%");
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 2), "60.00%");
  SetPercentDecimals(s, 0);
  EXPECT_EQ(s.WordGrid.Cell(s, 1, 2), " 40%");

  struct Case {
    const char* pattern;
    double x;
    const char* text;
  };
  for (const Case& c : {Case{"%3.0f", 5, "  5"}, Case{"%3.0f", 1234.5, "1234"}, Case{"%3.1f%%", 100, "100.0%"},
                        Case{"%3.1f%%", 0.05, "0.1%"}, Case{"%.1f", -2.25, "-2.2"}, Case{"x%5.2fy", 3.14159, "x 3.14y"}})
    EXPECT_EQ(FormatPattern(c.pattern, c.x), c.text) << c.pattern << " " << c.x;
}

TEST(FillWordGrid, StatusLineOfTotalsAndDurations) {
  struct Case {
    double seconds;
    const char* time;
  };
  const Case cases[] = {{75, "1m15s"}, {12, "12.0s"}, {12.4, "12.0s"}, {60, "60.0s"}, {60.6, "1m01s"},
                        {0, "0.0s"},   {0.5, "0.0s"},   {1.5, "2.0s"},   {3725, "62m05s"}};
  for (const Case& c : cases) {
    Fixture f;
    RunState& s = f.s;
    s.TotalWordsRead = 1234.5;  // rounds to the even 1234
    s.ValidCaseCount = 40;
    s.ExcludedCases = 2;
    SetDuration(s, c.seconds);
    s.Show = ShowMode::Included;
    FillWordGrid(s);
    EXPECT_NEAR(s.ProcessingSeconds, c.seconds, 1e-6);
    EXPECT_EQ(s.LastCountStatus, std::string("Shown: 3  Unique: 4/1234  Time: ") + c.time +
                                     "  Valid cases: 40  Cases excluded: 2")
        << c.seconds;
    // Shown on the status line, with the progress meter hidden.
    ASSERT_FALSE(f.ui.statusTexts.empty());
    EXPECT_EQ(f.ui.statusTexts.back(), s.LastCountStatus);
    ASSERT_FALSE(f.ui.progress.empty());
    EXPECT_EQ(f.ui.progress.back(), 0);
  }
}

TEST(RunState, WordsPerSecondNeedsADuration) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  s.TotalWordsRead = 1000;
  EXPECT_EQ(WordsPerSecond(s), std::nullopt);  // a count that took no time
  s.ProcessingSeconds = 4;
  EXPECT_EQ(WordsPerSecond(s), 250);
}

TEST(WordSorts, EndingDictionaryOrderValueAndAlphabet) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  AddWord(s, "RUNNING", 1, 1);
  AddWord(s, "CAT", 2, 1);
  AddWord(s, "SWIMMING", 3, 1);
  AddWord(s, "HAT", 4, 1);
  AddWord(s, "DOG", 5, 1);
  s.Show = ShowMode::All;

  SortWordsByEnding(s);
  EXPECT_EQ(RowWords(s), (Texts{"SWIMMING", "RUNNING", "DOG", "CAT", "HAT"}));
  EXPECT_EQ(s.WordGrid.Cell(s, 0, 1), "  3");  // the counts moved with their words
  EXPECT_FALSE(s.WordFreqList.Sorted());

  s.KeywordFreqList.Add("HAT");
  s.KeywordFreqList.Add("DOG");
  SortWordsByDictionaryOrder(s);
  // Keywords by their place in the keyword list, then the rest by text.
  EXPECT_EQ(RowWords(s), (Texts{"DOG", "HAT", "CAT", "RUNNING", "SWIMMING"}));
  EXPECT_EQ(s.WordFreqList.GetValue(0, 5), 0);
  EXPECT_EQ(s.WordFreqList.GetValue(4, 5), 2);

  SortWordsByValue(s, 1, false);
  EXPECT_EQ(RowWords(s), (Texts{"DOG", "HAT", "SWIMMING", "CAT", "RUNNING"}));

  SortWordsAlphabetically(s);
  EXPECT_EQ(RowWords(s), (Texts{"CAT", "DOG", "HAT", "RUNNING", "SWIMMING"}));
  EXPECT_TRUE(s.WordFreqList.Sorted());
}

TEST(TextHelpers, TrimFormatReplace) {
  EXPECT_EQ(TrimSpaces("\tX "), "\tX");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces(" \t "), "\t");
  EXPECT_EQ(TrimSpaces("   "), "");

  EXPECT_EQ(FormatTwoDigits(7), "07");
  EXPECT_EQ(FormatTwoDigits(0), "00");
  EXPECT_EQ(FormatTwoDigits(10), "10");
  EXPECT_EQ(FormatTwoDigits(123), "123");

  EXPECT_EQ(ReplaceAllText("a\r\nb\r\n", "\r\n", " \xB6 "), "a \xB6 b \xB6 ");
  EXPECT_EQ(ReplaceAllText("aXbxc", "x", "--"), "a--b--c");
  EXPECT_EQ(ReplaceAllText("caf\xE9 CAF\xC9", "\xC9", "e"), "cafe CAFe");  // cp1252 letters fold too
  EXPECT_EQ(ReplaceAllText("aA", "a", "aa"), "aaaa");  // no re-scan of the replacement
  EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");

  test::ScriptedUiServices ui;
  RunState s{ui};
  s.ValidCaseCount = 12;
  s.ExcludedCases = 0;
  EXPECT_EQ(CaseCountText(s), "  Valid cases: 12  Cases excluded: 0");
}

TEST(TextHelpers, FindKeywordInText) {
  WordRule letters;
  letters.Core.AddRange('A', 'Z');
  letters.Chars = letters.Core;
  letters.Chars.AddChars("'-");
  struct Case {
    const char* keyword;
    const char* context;
    const char* text;
    int position;
  };
  const Case cases[] = {
      {"", " BARKS", "THE DOG BARKS", -1},
      {"DOG", " BARKS", "THE DOG BARKS", 5},
      // The first hit whose context matches; punctuation in either is skipped.
      {"DOG", " BARKS", "A DOG SITS. THE DOG, BARKS", 17},
      {"DOG", ", BARKS!", "DOG... BARKS", 1},
      // "-" is a word character here, but "--" holds no word: it is passed
      // over like punctuation, and quotes around a word are not part of it.
      {"DOG", " BARKS", "DOG -- BARKS", 1},
      {"DOG", " BARKS", "DOG 'BARKS'", 1},
      {"DOG", " X-RAY", "DOG XRAY, DOG X-RAY", 11},
      {"DOG", " MEOWS", "THE DOG BARKS", -1},
      {"DOG", " BARKS LOUDLY", "THE DOG BARKS", -1},  // the text ends first
      {"CAT", " X", "THE DOG BARKS", -1},
      {"DOG", "", "HOTDOG DOG", 4},
      // Reading starts right after the keyword, inside the word if need be.
      {"DOG", "S BARK", "DOGS BARK", 1},
      {"DOG", " BARK", "DOGS BARK", -1},
      {"O'", " NEIL", "O' NEIL", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindKeywordInText(c.keyword, c.context, c.text, letters), c.position)
        << c.keyword << "|" << c.context << "|" << c.text;
}

TEST(UiHelpers, MessagesStopButtonAndRecountFlag) {
  test::ScriptedUiServices ui;
  ui.Queue(true);
  EXPECT_TRUE(AskYesNo(ui, "Are you sure you want to delete this category?"));
  ShowErrorBox(ui, "Backup file not found!");
  ShowInformation(ui, "Done");
  EXPECT_EQ(ui.shown, (Texts{"ask: Are you sure you want to delete this category?", "error: Backup file not found!",
                             "info: Done"}));
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(ui.AllAnswersUsed());

  ShowStopButton(ui);
  EXPECT_TRUE(ui.stopButtonVisible);
  EXPECT_EQ(ui.processEventsCalls, 1);
  HideStopButton(ui);
  EXPECT_FALSE(ui.stopButtonVisible);

  RunState s{ui};
  int enabled = 0;
  s.EnableRecount = [&] { ++enabled; };
  SetRecountNeeded(s);
  EXPECT_TRUE(s.RecountNeeded);
  EXPECT_EQ(enabled, 1);
  SetStopRequested(ui, true);
  EXPECT_TRUE(s.StopRequested());
}

TEST(UiHelpers, AddWordsToListFile) {
  test::TestFolders tf;
  test::ScriptedUiServices ui;
  RunState s{ui};
  int enabled = 0;
  s.EnableRecount = [&] { ++enabled; };

  auto file = tf.Write("EXCLUDE.EXC", "ZEBRA\r\nAPPLE\r\n");
  AddWordsToListFile(s, " mango APPLE  kiwi ", file);
  EXPECT_EQ(test::ReadBytes(file), "APPLE\r\nkiwi\r\nmango\r\nZEBRA\r\n");
  EXPECT_TRUE(s.RecountNeeded);
  EXPECT_EQ(enabled, 0);  // the Recount button is not touched

  auto fresh = tf.root() / "NEW.EXC";
  AddWordsToListFile(s, "ONE", fresh);
  EXPECT_EQ(test::ReadBytes(fresh), "ONE\r\n");
  AddWordsToListFile(s, "   ", fresh);  // no word, no empty line
  EXPECT_EQ(test::ReadBytes(fresh), "ONE\r\n");
}

}  // namespace ui_helpers_test
}  // namespace lexi
