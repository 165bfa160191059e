// The keyword-in-context grid's sort orders, its listing for the report
// file and the formatted report, without a window.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>

#include "analysis/KwicGrid.h"
#include "analysis/KwicListing.h"
#include "analysis/KwicReport.h"
#include "engine/FrequencyReport.h"
#include "engine/HostVariables.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace kwic_grid_test {

KwicRow Row(uint32_t rec, std::string left, std::string keyword, std::string right,
            std::vector<std::string> cross = {}, std::string variable = {}) {
  return KwicRow{rec, std::move(left), std::move(keyword), std::move(right), std::move(cross), std::move(variable)};
}

KwicGridShape TwoCross(bool severalText) {
  KwicGridShape s;
  s.CrossVariables = {"AGE", "REGION"};
  s.CrossHasLabels = {false, true};
  s.SeveralTextVariables = severalText;
  return s;
}

TEST(KwicGrid, HeadingsWidthsAndSortItems) {
  const KwicGridShape s = TwoCross(true);
  EXPECT_EQ(KwicGridHeadings(s),
            (std::vector<std::string>{"RECNO", "", "KEYWORD", "", "AGE", "REGION", "VARIABLE"}));
  EXPECT_EQ(KwicGridStartWidths(s, 64), (std::vector<int>{46, 64, 64, 64, 45, 45, 57}));
  EXPECT_EQ(KwicSortItems(s),
            (std::vector<std::string>{"Case number", "Keyword & Before", "Keyword & After", "Keyword & AGE",
                                      "Keyword & REGION", "Keyword & VARIABLE", "AGE & Keyword", "REGION & Keyword",
                                      "VARIABLE & Keyword"}));
  EXPECT_EQ(KwicSortItems(TwoCross(false)).size(), 7u);
}

// Rows chosen so that each order is decided by one part of the key.
std::vector<KwicRow> SortRows() {
  return {
      Row(10, "the big", "DOG", "barked", {"10", "North"}, "TEXT"),    // 0
      Row(9, "a small", "CAT", "slept", {"9", "South"}, "NOTE"),      // 1
      Row(2, "one big", "DOG", "ran", {"-1.5", "East"}, "TEXT"),      // 2
      Row(2, "the old big", "CAT", "ate", {"1.4", "North"}, "TEXT"),  // 3
      Row(10, "x", "DOG", "barked", {"1.2", "West"}, "NOTE"),         // 4
      Row(7, "small", "CAT", "slept", {"n/a", "South"}, "TEXT"),      // 5
      Row(3, "a small", "CAT", "slept", {"", "South"}, "NOTE"),       // 6
  };
}

TEST(KwicGrid, SortOrdersOfEveryItem) {
  const KwicGridShape s = TwoCross(true);
  const std::vector<KwicRow> rows = SortRows();
  Tokenizer words;
  struct Case {
    int item;
    std::vector<size_t> order;
  };
  // Case number: 2 before 3 before 7, 9 before 10, the keyword within a
  // record. Before: the word before, then the word before that ("small"
  // alone before "a small": equal words before, then nothing before "a").
  // Numbers by value: -1.5, 1.2, 1.4, 9, 10, then the cells that are not
  // numbers by text ("" before "n/a"). Labels and "VARIABLE" by text. Equal
  // keys keep the search's order (rows 1 and 6).
  const Case cases[] = {
      {0, {3, 2, 6, 5, 1, 0, 4}},  // Case number
      {1, {3, 5, 1, 6, 2, 0, 4}},  // Keyword & Before
      {2, {3, 1, 5, 6, 0, 4, 2}},  // Keyword & After
      {3, {3, 1, 6, 5, 2, 4, 0}},  // Keyword & AGE
      {4, {3, 1, 5, 6, 2, 0, 4}},  // Keyword & REGION
      {5, {1, 6, 3, 5, 4, 0, 2}},  // Keyword & VARIABLE
      {6, {2, 4, 3, 1, 0, 6, 5}},  // AGE & Keyword
      {7, {2, 3, 0, 1, 5, 6, 4}},  // REGION & Keyword
      {8, {1, 6, 4, 3, 5, 0, 2}},  // VARIABLE & Keyword
  };
  for (const Case& c : cases) EXPECT_EQ(KwicSortOrder(rows, c.item, s, words), c.order) << "item " << c.item;
  // One row, or none: nothing to sort.
  EXPECT_EQ(KwicSortOrder({rows[0]}, 1, s, words), std::vector<size_t>{0});
}

TEST(KwicGrid, NumericValuesSortByValueAtAnyScale) {
  // Values whose order an independent parse decides; more rows than the
  // old 5-digit row positions allowed would be slow here, so the order is
  // checked on values that defeat a rounded hexadecimal key instead.
  KwicGridShape s;
  s.CrossVariables = {"X"};
  s.CrossHasLabels = {false};
  std::vector<KwicRow> rows;
  const char* values[] = {"3", "-2", "0.25", "-0.75", "12", "1e3", "0.2", "-100", "2.5", "2.4", "7"};
  for (const char* v : values) rows.push_back(Row(1, "", "W", "", {v}));
  Tokenizer words;
  const std::vector<size_t> order = KwicSortOrder(rows, 4, s, words);  // X & Keyword
  ASSERT_EQ(order.size(), rows.size());
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(std::strtod(rows[order[i - 1]].Cross[0].c_str(), nullptr),
              std::strtod(rows[order[i]].Cross[0].c_str(), nullptr));
}

// The reference order: every part compared through the collator itself
// (root rules, tertiary strength, punctuation not ignored), numbers by
// value before the cells that are not numbers, and a stable sort.
class CollatorOrder {
 public:
  CollatorOrder() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("root", &status);
    ucol_setStrength(collator_, UCOL_TERTIARY);
    ucol_setAttribute(collator_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator_, UCOL_CASE_FIRST, UCOL_OFF, &status);
    EXPECT_TRUE(U_SUCCESS(status));
  }
  ~CollatorOrder() { ucol_close(collator_); }
  CollatorOrder(const CollatorOrder&) = delete;
  CollatorOrder& operator=(const CollatorOrder&) = delete;

  int Text(const std::string& a, const std::string& b) const {
    const std::u16string ua = cp1252::ToUtf16(a), ub = cp1252::ToUtf16(b);
    return ucol_strcoll(collator_, ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                        static_cast<int32_t>(ub.size()));
  }
  int Value(const std::string& a, const std::string& b, bool numeric) const {
    const std::optional<double> x = numeric ? ParseHostNumber(a) : std::nullopt;
    const std::optional<double> y = numeric ? ParseHostNumber(b) : std::nullopt;
    if (x && y) return (*x > *y) - (*x < *y);
    if (x || y) return x ? -1 : 1;
    return Text(a, b);
  }
  // Item as in KwicSortItems for the shape TwoCross(true).
  std::vector<size_t> Order(const std::vector<KwicRow>& rows, int item, const Tokenizer& words) const {
    auto compare = [&](const KwicRow& a, const KwicRow& b) {
      const int column = item < 6 ? item - 3 : item - 6;  // 0 AGE, 1 REGION, 2 VARIABLE
      const auto value = [&](const KwicRow& r) { return column < 2 ? r.Cross[column] : r.Variable; };
      const int byValue = item >= 3 ? Value(value(a), value(b), column == 0) : 0;
      const int byKeyword = Text(a.Keyword, b.Keyword);
      switch (item) {
        case 0: return a.RecNo != b.RecNo ? (a.RecNo < b.RecNo ? -1 : 1) : byKeyword;
        case 1:
          return byKeyword ? byKeyword : Text(words.GetReversedLastWords(a.Left), words.GetReversedLastWords(b.Left));
        default: break;
      }
      const int first = item < 6 ? byKeyword : byValue, second = item < 6 ? byValue : byKeyword;
      return first ? first : second ? second : Text(a.Right, b.Right);
    };
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(rows[a], rows[b]) < 0; });
    return order;
  }

 private:
  UCollator* collator_ = nullptr;
};

// Rows made of texts that differ by accents, case, punctuation, ignorable
// characters and expansions, with long common beginnings, equal contexts
// and empty ones, and contexts of any bytes.
std::vector<KwicRow> TrickyRows() {
  const std::vector<std::string> pieces = {
      "", "elan", "\xE9lan", "Elan", "ELAN", "\xC9lan", "co-op", "coop", "co op", "'tis", "tis", "\xC6sop", "aesop",
      "Aesop", "stra\xDF" "e", "strasse", "na\xEFve", "naive", "x\xADy", "xy", "x\x01y", "9", "10", "\x93q\x94", "q",
      "the same long beginning of a context that runs on past several chunks of its key"};
  const std::vector<std::string> keywords = {"CAT", "cat", "Cat", "\xC9T\xC9", "ETE", "CO-OP", "COOP"};
  const std::vector<std::string> values = {"9", "10", "-0", "0", "1e3", "0.5", "-2", "abc", "", " 7", "n/a", "Abc"};
  const std::vector<std::string> labels = {"North", "north", "N\xF6rth", "", "South", "NORTH"};
  const std::vector<std::string> variables = {"TEXT", "NOTE", "text", "T\xC9XT"};
  std::mt19937 random(86);
  const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  // Now and then any bytes of the code page, around the length up to which
  // contexts are keyed by their beginning.
  const auto anyBytes = [&random] {
    std::string text(24 + random() % 16, ' ');
    for (char& c : text) c = static_cast<char>(1 + random() % 255);
    return text;
  };
  const auto context = [&] {
    std::string text;
    for (unsigned n = random() % 5; n > 0; --n) text += (text.empty() ? "" : " ") + pick(pieces);
    if (random() % 8 == 0) text += anyBytes();
    return text;
  };
  std::vector<KwicRow> rows;
  for (int i = 0; i < 1200; ++i)
    rows.push_back(Row(1 + random() % 30, context(), pick(keywords), context(), {pick(values), pick(labels)},
                       pick(variables)));
  // The same row twice, and rows equal but for an ignorable character.
  rows.push_back(rows[5]);
  rows.push_back(rows[5]);
  rows.push_back(Row(3, "x\xADy", "CAT", "x\xADy", {"9", "North"}, "TEXT"));
  rows.push_back(Row(3, "xy", "CAT", "xy", {"9", "North"}, "TEXT"));
  // Many rows whose keys are equal over several chunks keep their order.
  for (uint32_t i = 40; i > 0; --i) rows.push_back(Row(i, pieces.back(), "CAT", pieces.back(), {"9", "North"}, "TEXT"));
  return rows;
}

TEST(KwicGrid, EveryOrderIsTheCollatorsOrderPartByPart) {
  const KwicGridShape s = TwoCross(true);
  const std::vector<KwicRow> rows = TrickyRows();
  Tokenizer words;
  const CollatorOrder reference;
  for (int item = 0; item < 9; ++item)
    EXPECT_EQ(KwicSortOrder(rows, item, s, words), reference.Order(rows, item, words)) << "item " << item;
}

// ---- The listing ----

// 20 cross variables and "VARIABLE": 25 columns.
KwicGridShape WideShape() {
  KwicGridShape s;
  for (int j = 0; j < 20; ++j) s.CrossVariables.push_back("V" + std::to_string(j + 1));
  s.CrossHasLabels.assign(20, false);
  s.SeveralTextVariables = true;
  return s;
}

std::vector<KwicRow> WideRows() {
  std::vector<std::string> a, b;
  for (int j = 0; j < 20; ++j) {
    a.push_back(std::to_string(j * 7 % 13));
    b.push_back(j % 3 == 0 ? " Label " + std::to_string(j) + " " : "-1.5");
  }
  return {
      Row(12, "a left context that is longer than thirty-five characters in all", "cat",
          "and a right context that is also longer than thirty-five characters", a, "TEXT"),
      Row(3, "short", "kittens", "", b, "NOTE"),
      Row(100000, "", "Dog", "ran.", a, "TEXT"),
  };
}

TEST(KwicListing, GoldenWithLineWidthsCheckedByTheTest) {
  const KwicGridShape shape = WideShape();
  const std::vector<KwicRow> rows = WideRows();
  const std::vector<size_t> order{0, 1, 2};
  KwicGridSource grid(rows, order, shape, KwicGridStartWidths(shape, 64));
  ASSERT_EQ(grid.ColCount(), 25);
  const std::vector<std::string> lines = KwicListingLines(grid, "Key-Word-in-context for CAT sorted by case number",
                                                          "a subtitle", true);
  // Title, "", " subtitle", "", heading, "", rows.
  ASSERT_EQ(lines.size(), 4u + 2u + rows.size());
  EXPECT_EQ(lines[2], " a subtitle");
  // The widths, measured here: the longest text of each column over all
  // rows (headings included).
  std::vector<size_t> longest(25, 0);
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < 25; ++c) longest[size_t(c)] = std::max(longest[size_t(c)], grid.CellText(r, c).size());
  EXPECT_EQ(longest[2], std::string("kittens").size());
  for (int r = 0; r < grid.RowCount(); ++r) {
    const std::string& line = lines[r == 0 ? 4 : 5 + size_t(r)];
    size_t width = 1 + 6 + 35 + (longest[2] + 2) + std::max<size_t>(35, grid.CellText(r, 3).size());
    for (int c = 4; c < 25; ++c) width += 1 + longest[size_t(c)];
    EXPECT_EQ(line.size(), width) << "row " << r;
  }
  // The empty right context keeps its 35 spaces.
  const std::string& second = lines[7];
  const size_t rightStart = 1 + 6 + 35 + longest[2] + 2;
  EXPECT_EQ(second.substr(rightStart, 35), std::string(35, ' '));
  EXPECT_NE(second.find(" KITTENS "), std::string::npos);
  // The left context keeps its last 35 characters, right-aligned.
  const std::string& left = rows[0].Left;
  EXPECT_EQ(lines[6].substr(7, 35), left.substr(left.size() - 35));
  std::string dump;
  for (const std::string& l : lines) dump += l + "\r\n";
  test::CheckGolden("kwic", "listing_25_columns", dump);
}

TEST(KwicListing, AppendsToTheReportFileAndNamesItOnError) {
  test::TestFolders folders;
  const std::filesystem::path out = folders.root() / "LEXITUNE.OUT";
  WriteTextLines(out, {"Statistics", "line 2"});
  const KwicGridShape shape = TwoCross(false);
  const std::vector<KwicRow> rows{Row(1, "left", "cat", "right", {"3", "North"})};
  const std::vector<size_t> order{0};
  KwicGridSource grid(rows, order, shape, {});
  SaveKwicGrid(out, grid, "Title", "", false);
  const std::vector<std::string> lines = KwicListingLines(grid, "Title", "", false);
  std::string expected = "Statistics\r\nline 2\r\n\r\n";
  for (const std::string& l : lines) expected += l + "\r\n";
  EXPECT_EQ(ReadFileBytes(out), expected);
  EXPECT_EQ(lines[4].substr(0, 7), "   1   ");  // CenterText("1", 6) after the leading blank

  const std::filesystem::path missing = folders.root() / "no" / "LEXITUNE.OUT";
  try {
    SaveKwicGrid(missing, grid, "Title", "", false);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

// ---- The report document ----

TEST(ReportDocument, ClearAddAndAppendFollowTheirRules) {
  ReportDocument d;
  d.AppendText("x", kReportPlain);
  d.ClearText();
  ASSERT_EQ(d.Document.paragraphs.size(), 1u);
  EXPECT_EQ(d.Document.paragraphs[0].format.firstIndent, 100);
  EXPECT_EQ(d.Current.font, "arial");
  EXPECT_EQ(d.Current.halfPoints, 18);
  EXPECT_EQ(d.Document.margins, (RtfPageMargins{720, 720, 720, 720}));
  // The first AddText takes the empty paragraph: its first-line indent goes.
  d.AddText("", 0);
  d.AddText("", 300);  // takes it again
  ASSERT_EQ(d.Document.paragraphs.size(), 1u);
  EXPECT_EQ(d.Document.paragraphs[0].format.firstIndent, 0);
  EXPECT_EQ(d.Document.paragraphs[0].format.leftIndent, 300);
  EXPECT_EQ(d.Document.paragraphs[0].format.alignment, RtfAlignment::Justify);
  d.AppendText("[Case #1]", kReportHeading);
  d.AppendText("plain", kReportPlain);
  d.AppendText("KEY", kReportKeyword);
  const auto& runs = d.Document.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].format.color, 0x00FF0000u);
  EXPECT_EQ(runs[1].format, d.Current);  // the current attributes never change
  EXPECT_TRUE(runs[2].format.bold);
  EXPECT_EQ(runs[2].format.color, d.Current.color);
  d.AddText("next", 100);
  ASSERT_EQ(d.Document.paragraphs.size(), 2u);
  EXPECT_EQ(d.CurrentParagraph, 1u);
  EXPECT_EQ(d.Document.paragraphs[1].Text(), "next");
  // Rich text at the caret: its first paragraph continues the current one.
  RtfDocument fragment;
  fragment.paragraphs.resize(2);
  fragment.paragraphs[0].runs.push_back({" more", {}});
  fragment.paragraphs[1].runs.push_back({"own line", {}});
  d.InsertRichText(fragment);
  ASSERT_EQ(d.Document.paragraphs.size(), 3u);
  EXPECT_EQ(d.Document.paragraphs[1].Text(), "next more");
  EXPECT_EQ(d.Document.paragraphs[2].Text(), "own line");
  EXPECT_EQ(d.CurrentParagraph, 2u);
}

TEST(KwicReport, TwoRowsGiveThePartsParagraphs) {
  const KwicGridShape shape = TwoCross(false);
  const std::vector<KwicRow> rows{Row(4, "the big", "DOG", ", barked", {"3", "North"}),
                                  Row(9, "", "CAT", "slept", {"5", "South"})};
  const std::vector<size_t> order{1, 0};
  Tokenizer words;
  ReportDocument d;
  KwicReportInput in;
  in.Rows = &rows;
  in.Order = &order;
  in.Shape = &shape;
  const WordRule rule = words.WordCutRule();
  in.Words = &rule;
  BuildKwicReport(d, in);
  const auto& p = d.Document.paragraphs;
  // Per row: the heading paragraph and the line; a last empty paragraph.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].Text(), "[Case #9  AGE = 5  REGION = South]");
  EXPECT_EQ(p[0].format.leftIndent, 100);
  EXPECT_EQ(p[0].runs[0].format.color, kReportHeadingColor);
  EXPECT_EQ(p[1].Text(), "CAT slept");
  EXPECT_EQ(p[1].format.leftIndent, 300);
  EXPECT_EQ(p[3].Text(), "the big DOG, barked");
  ASSERT_EQ(p[3].runs.size(), 3u);
  EXPECT_TRUE(p[3].runs[1].format.bold);
  EXPECT_EQ(p[3].runs[1].text, "DOG");
  EXPECT_EQ(p[4].Text(), "");
  EXPECT_EQ(p[4].format.leftIndent, 300);
}

TEST(KwicReport, LongContextsAreTakenFromTheTextByTheDelimiter) {
  Tokenizer words;
  const std::string text =
      "First line.\r\nDr. Brown met Mr. Lee. They saw the dog / in the park. It ran off!\r\nLast line.";
  const std::string longRight = " / in the park. It ran off!" + std::string(240, ' ');
  const KwicRow row = Row(1, "", "dog", longRight);
  struct Case {
    KwicDelimiter d;
    std::string expected;
  };
  const Case cases[] = {
      {KwicDelimiter::None, "Dr. Brown met Mr. Lee. They saw the dog / in the park. It ran off!"},
      {KwicDelimiter::Paragraph, "Dr. Brown met Mr. Lee. They saw the dog / in the park. It ran off!"},
      {KwicDelimiter::Sentences, "They saw the dog / in the park."},
      {KwicDelimiter::UserDefined, "First line.\r\nDr. Brown met Mr. Lee. They saw the dog "},
      {KwicDelimiter::WordWindow, "dog"},
  };
  for (const Case& c : cases) {
    ReportDocument d;
    AppendKwicRowToReport(d, row, text, c.d, words.WordCutRule());
    EXPECT_EQ(d.Document.paragraphs[0].Text(), c.expected) << int(c.d);
  }
  // Not found: the keyword stands at the start of the text.
  ReportDocument d;
  AppendKwicRowToReport(d, Row(1, "", "zebra", "x"), "Alpha beta.", KwicDelimiter::None, words.WordCutRule());
  EXPECT_EQ(d.Document.paragraphs[0].Text(), "zebra beta.");
}

}  // namespace kwic_grid_test
}  // namespace lexi
