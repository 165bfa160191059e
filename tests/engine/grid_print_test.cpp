// The result grids' look and printout without a window: cell colours and
// alignment, pagination, proposed titles, the keyword-in-context title
// size and the rectangle of a printed picture.
#include "engine/GridPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lexi {
namespace grid_print_test {

const PlatformColor kHighlight = SystemColorValue(SystemColor::Highlight);
const PlatformColor kHighlightText = SystemColorValue(SystemColor::HighlightText);
const PlatformColor kButtonShadow = SystemColorValue(SystemColor::ButtonShadow);
const PlatformColor kWindowText = SystemColorValue(SystemColor::WindowText);

TEST(GridPrint, CellColourOfEveryState) {
  struct Case {
    bool guidelines, selected;
    int row, column;
    bool coloured;
    PlatformColor background, text;
  };
  const Case cases[] = {
      {true, false, 1, 0, true, kWhite, kWindowText},           // odd row white
      {true, false, 1, 3, true, kWhite, kWindowText},
      {true, false, 2, 0, true, 0x00FFFFC6, kWindowText},       // even row pale cyan
      {true, false, 4, 2, true, 0x00FFFFC6, kWindowText},
      {true, true, 1, 0, true, kHighlight, kHighlightText},     // selected: highlight
      {true, true, 2, 5, true, kHighlight, kHighlightText},
      {false, true, 3, 0, true, kButtonShadow, kHighlightText}, // up: column 0 of a selected row
      {false, true, 3, 1, false, 0, 0},
      {false, false, 2, 0, false, 0, 0},
      {false, false, 1, 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.guidelines << c.selected << " row " << c.row << " col " << c.column);
    const auto colors = GridCellColor({c.guidelines, c.selected, c.row, c.column});
    ASSERT_EQ(colors.has_value(), c.coloured);
    if (!colors) continue;
    EXPECT_EQ(colors->background, c.background);
    EXPECT_EQ(colors->text, c.text);
  }
  // 0x00FFFFC6 is red 198, green 255, blue 255.
  EXPECT_EQ(ToRgb(kGuidelineRowColor), (Rgb{198, 255, 255}));
  EXPECT_EQ(ToRgb(kButtonShadow), (Rgb{128, 128, 128}));
}

TEST(GridPrint, PrintColoursAndAlignment) {
  for (GridKind kind : {GridKind::Frequency, GridKind::Crosstab}) {
    EXPECT_EQ(GridCellPrintColor(kind, 0, 3)->background, kSilver);
    EXPECT_EQ(GridCellPrintColor(kind, 5, 0)->text, kBlack);
    EXPECT_FALSE(GridCellPrintColor(kind, 5, 1));
    EXPECT_EQ(GridCellAlignment(kind, 0), CellAlignment::Left);
    EXPECT_EQ(GridCellAlignment(kind, 1), CellAlignment::Center);
  }
  EXPECT_TRUE(GridCellPrintColor(GridKind::Kwic, 0, 2));
  EXPECT_FALSE(GridCellPrintColor(GridKind::Kwic, 3, 0));
  EXPECT_FALSE(GridCellPrintColor(GridKind::Phrase, 0, 0));
  EXPECT_EQ(GridCellAlignment(GridKind::Phrase, 0), CellAlignment::Left);
  EXPECT_EQ(GridCellAlignment(GridKind::Phrase, 2), CellAlignment::Center);
}

TEST(GridPrint, PaginationCountsAndPages) {
  GridPrintMetrics m;
  m.pageWidth = 1000;
  m.pageHeight = 1000;
  m.titleHeight = 100;
  m.rowHeight = 30;  // (1000 - 100 - 30) / 30 = 29 rows a page
  m.columnWidths = {200, 300, 300, 300, 300};  // 800 beside column 0: two columns a page
  struct Case {
    int rows;
    int pages;
  };
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{29, 2}, Case{30, 4}, Case{200, 14}}) {
    m.dataRows = c.rows;
    const GridPagination p(m);
    EXPECT_EQ(p.RowsPerPage(), 29);
    EXPECT_EQ(p.PageCount(), c.pages) << c.rows << " rows";
  }
  m.dataRows = 30;
  const GridPagination p(m);
  // Across the columns first, then down the rows.
  const GridPage expected[] = {{0, 29, 1, 3}, {0, 29, 3, 5}, {29, 30, 1, 3}, {29, 30, 3, 5}};
  for (int i = 0; i < 4; ++i) {
    const GridPage g = p.Page(i + 1);
    EXPECT_EQ(g.firstRow, expected[i].firstRow);
    EXPECT_EQ(g.lastRow, expected[i].lastRow);
    EXPECT_EQ(g.firstColumn, expected[i].firstColumn);
    EXPECT_EQ(g.lastColumn, expected[i].lastColumn);
  }
  // Without a heading row its room holds one more row.
  m.headingRow = false;
  EXPECT_EQ(GridPagination(m).RowsPerPage(), 30);
  EXPECT_EQ(GridPagination(m).PageCount(), 2);
  m.headingRow = true;
  // A column wider than the room beside column 0 gets a page of its own;
  // a page too short for one row still holds one.
  m.columnWidths = {200, 900, 50, 50};
  m.pageHeight = 10;
  const GridPagination narrow(m);
  EXPECT_EQ(narrow.RowsPerPage(), 1);
  EXPECT_EQ(narrow.PageCount(), 30 * 2);
  EXPECT_EQ(narrow.Page(2).firstColumn, 2);
}

TEST(GridPrint, ProposedTitles) {
  EXPECT_EQ(WordGridPrintTitle("Included", "Frequency"), "Included words sorted by frequency");
  EXPECT_EQ(WordGridPrintTitle("All", "Case occurrence"), "All words sorted by case occurrence");
  EXPECT_EQ(CrossGridPrintTitle("Row percent", "Case occurrence", "GENDER", "", "Keyword frequency"),
            "Row percent of case occurrence by GENDER (sorted by keyword frequency)");
  EXPECT_EQ(CrossGridPrintTitle("Count", "Keyword frequency", "<cases number>", "Male", "Keyword"),
            "Count of keyword frequency by <cases number> (sorted by Male)");
  EXPECT_EQ(PhraseGridPrintTitle("Frequency"), "Phrase list sorted by Frequency");
}

TEST(GridPrint, KwicTitleShrinksUntilItFits) {
  // A title 10 units wide per point of size on a page 1000 wide: 0.75 x 20
  // = 15 points give 150 (fits); 0.75 x 200 = 150 points give 1500, shrunk
  // by 0.85 until at most 900.
  const auto width = [](double size) { return size * 10; };
  EXPECT_DOUBLE_EQ(KwicTitleFontSize(20, 1000, width), 15);
  double expected = 150;
  while (expected * 10 > 900) expected *= 0.85;
  EXPECT_DOUBLE_EQ(KwicTitleFontSize(200, 1000, width), expected);
  EXPECT_LE(KwicTitleFontSize(200, 1000, width) * 10, 900);
  EXPECT_GT(KwicTitleFontSize(200, 1000, width) * 10 / 0.85, 900);
}

TEST(GridPrint, PrintedPictureRectangle) {
  // Portrait page 800 x 1100 for r <= 1, landscape 1100 x 800 for r > 1:
  // m = round(0.04 H), l = round(0.015 W), width round(r (H - 2m)).
  struct Case {
    double r;
    int w, h;
    PageRect rect;
  };
  const Case cases[] = {
      {0.5, 800, 1100, {12, 44, 506, 1012}},
      {1, 800, 1100, {12, 44, 800 - 24, int(std::lround(776 / 1.0))}},  // 1012 would pass the page
      {2, 1100, 800, {17, 32, 1100 - 34, int(std::lround(1066 / 2.0))}},
      {6, 1100, 800, {17, 32, 1066, int(std::lround(1066 / 6.0))}},
      {1.2, 1100, 800, {17, 32, 883, 736}},                             // fits as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    const PageRect got = PrintGraphicRect(c.r, c.w, c.h);
    EXPECT_EQ(got.left, c.rect.left);
    EXPECT_EQ(got.top, c.rect.top);
    EXPECT_EQ(got.width, c.rect.width);
    EXPECT_EQ(got.height, c.rect.height);
    EXPECT_LE(got.left + got.width, c.w);
    EXPECT_LE(got.top + got.height, c.h);
  }
  EXPECT_TRUE(PictureIsLandscape(2, 1));
  EXPECT_FALSE(PictureIsLandscape(1, 1));
}

}  // namespace grid_print_test
}  // namespace lexi
