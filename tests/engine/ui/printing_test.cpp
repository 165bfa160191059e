// Printing through the scripted services, read back from the PDF with
// Debian's pdfinfo and pdftotext: the grid printer's page ranges, titles
// and continued columns, cancelled prompts, and the picture printout's
// page orientation.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTableView>
#include <array>
#include <regex>
#include <sstream>
#include <string>

#include "engine/ui/Printing.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace printing_test {

namespace fs = std::filesystem;
using test::RunCommand;
using test::ScriptedUiServices;

int PdfPages(const fs::path& pdf) {
  std::smatch m;
  const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
  const std::regex pages("Pages:\\s+([0-9]+)");
  return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// The page size in points, "w x h".
std::pair<double, double> PdfPageSize(const fs::path& pdf) {
  std::smatch m;
  const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
  const std::regex size("Page size:\\s+([0-9.]+) x ([0-9.]+)");
  if (!std::regex_search(info, m, size)) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

// The text of each page.
std::vector<std::string> PdfPageTexts(const fs::path& pdf) {
  std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -");
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(text.substr(start, ff - start));
  return pages;
}

PrintTarget Pdf(const fs::path& file, int from = 0, int to = 0) {
  PrintTarget t;
  t.pdfFile = file;
  t.fromPage = from;
  t.toPage = to;
  return t;
}

// A grid of rows x columns: "w<row>" in column 0, "r<row>c<col>" elsewhere,
// headings "Word", "H1", "H2", ...
struct Grid {
  QStandardItemModel model;
  QTableView view;
  Grid(int rows, int columns, int width) : model(rows, columns) {
    for (int c = 0; c < columns; ++c)
      model.setHeaderData(c, Qt::Horizontal, c == 0 ? QString("Word") : QString("H%1").arg(c));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        model.setItem(r, c, new QStandardItem(c == 0 ? QString("w%1").arg(r, 3, 10, QChar('0'))
                                                     : QString("r%1c%2").arg(r).arg(c)));
    view.setModel(&model);
    for (int c = 0; c < columns; ++c) view.setColumnWidth(c, width);
  }
};

TEST(Printing, GridPrintsTheChosenPagesWithTheTitleOnEach) {
  test::TestFolders t;
  Grid grid(200, 4, 80);
  const GridPrintSource source = GridPrintSourceOf(grid.view, GridKind::Frequency);
  const int last = GridPrinter(source).DefaultPageCount();
  ASSERT_GE(last, 3);

  // Every page: the title and every row exactly once, in order.
  ScriptedUiServices ui;
  std::string printTitle;
  const fs::path all = t.root() / "all.pdf";
  ui.Queue(std::string("Included words sorted by word"));
  ui.Queue(Pdf(all));
  ASSERT_TRUE(PrintTheGrid(ui, printTitle, "Proposed", source));
  EXPECT_EQ(printTitle, "Included words sorted by word");
  EXPECT_TRUE(ui.Saw("input: Print title: Title:"));
  EXPECT_TRUE(ui.Saw("print: pages 1-" + std::to_string(last)));
  EXPECT_EQ(PdfPages(all), last);
  const auto pages = PdfPageTexts(all);
  ASSERT_EQ(int(pages.size()), last);
  const auto rowName = [](int r) { return QString("w%1").arg(r, 3, 10, QChar('0')).toStdString(); };
  int next = 0;  // the rows follow each other from page to page
  for (const std::string& page : pages) {
    EXPECT_NE(page.find("Included words sorted by word"), std::string::npos);
    EXPECT_NE(page.find("Word"), std::string::npos);  // the heading row repeated
    while (next < 200 && page.find(rowName(next)) != std::string::npos) ++next;
  }
  EXPECT_EQ(next, 200);
  EXPECT_EQ(pages[0].find(rowName(199)), std::string::npos);

  // Pages 2 and 3 only.
  const fs::path range = t.root() / "range.pdf";
  ui.Queue(std::string("Range"));
  ui.Queue(Pdf(range, 2, 3));
  ASSERT_TRUE(PrintTheGrid(ui, printTitle, "Proposed", source));
  EXPECT_EQ(PdfPages(range), 2);
  const auto ranged = PdfPageTexts(range);
  ASSERT_EQ(ranged.size(), 2u);
  EXPECT_EQ(ranged[0].find("w000"), std::string::npos);
  // The chosen pages hold what pages 2 and 3 of the whole printout hold, but the title.
  const auto withoutTitle = [](std::string s, const std::string& title) {
    const size_t at = s.find(title);
    return at == std::string::npos ? s : s.erase(0, at + title.size());
  };
  EXPECT_EQ(withoutTitle(ranged[0], "Range"), withoutTitle(pages[1], "Included words sorted by word"));
  EXPECT_EQ(withoutTitle(ranged[1], "Range"), withoutTitle(pages[2], "Included words sorted by word"));
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(Printing, WideGridContinuesWithColumnZeroRepeated) {
  test::TestFolders t;
  Grid grid(5, 30, 150);  // 29 columns of 150 pixels: far wider than a page
  const GridPrintSource source = GridPrintSourceOf(grid.view, GridKind::Crosstab);
  ScriptedUiServices ui;
  std::string printTitle;
  const fs::path pdf = t.root() / "wide.pdf";
  ui.Queue(std::string("Count of keyword frequency by GROUP (sorted by keyword)"));
  ui.Queue(Pdf(pdf));
  ASSERT_TRUE(PrintTheGrid(ui, printTitle, "", source));
  const auto pages = PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("H1 "), std::string::npos);
  EXPECT_EQ(pages[0].find("H29"), std::string::npos);
  EXPECT_NE(pages.back().find("H29"), std::string::npos);
  for (const std::string& page : pages) {
    EXPECT_NE(page.find("w000"), std::string::npos);
    EXPECT_NE(page.find("w004"), std::string::npos);
    EXPECT_NE(page.find("Word"), std::string::npos);
  }
  // Every cell of the last row printed once.
  for (int c = 1; c < 30; ++c) {
    const std::regex cellText("r4c" + std::to_string(c) + "(?![0-9])");
    int count = 0;
    for (const std::string& page : pages)
      count += int(std::distance(std::sregex_iterator(page.begin(), page.end(), cellText), std::sregex_iterator()));
    EXPECT_EQ(count, 1) << "r4c" << c;
  }
}

TEST(Printing, CancelledPromptsAndAnUnwritableFileWriteNothing) {
  test::TestFolders t;
  Grid grid(10, 3, 80);
  const GridPrintSource source = GridPrintSourceOf(grid.view, GridKind::Frequency);
  ScriptedUiServices ui;
  std::string printTitle = "earlier";
  // The title box cancelled: no print dialog, the title kept.
  ui.Queue(std::nullopt);
  EXPECT_FALSE(PrintTheGrid(ui, printTitle, "Proposed", source));
  EXPECT_EQ(printTitle, "earlier");
  EXPECT_FALSE(ui.Saw("print: "));
  // The print dialog cancelled.
  ui.Queue(std::string("Title"));
  ui.Queue(std::nullopt);
  EXPECT_FALSE(PrintTheGrid(ui, printTitle, "Proposed", source));
  EXPECT_TRUE(fs::is_empty(t.root() / "program"));
  // A PDF in a "folder" that is a regular file: a clear message, nothing left.
  const fs::path notFolder = t.Write("plain", "x");
  ui.Queue(std::string("Title"));
  ui.Queue(Pdf(notFolder / "out.pdf"));
  EXPECT_FALSE(PrintTheGrid(ui, printTitle, "Proposed", source));
  EXPECT_TRUE(ui.Saw("error: Cannot make the file " + (notFolder / "out.pdf").string()));
  // A picture print cancelled.
  ui.Queue(std::nullopt);
  EXPECT_FALSE(PrintGraphic(ui, PictureOfImage(QImage(10, 10, QImage::Format_RGB32))));
  std::vector<fs::path> left;
  for (const auto& e : fs::recursive_directory_iterator(t.root()))
    if (e.is_regular_file()) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<fs::path>{notFolder});
  EXPECT_TRUE(ui.AllAnswersUsed());
}

// The box of dark pixels on the first page, as fractions of the page
// (left, top, right, bottom), from Debian's pdftoppm at 30 dots an inch.
std::array<double, 4> DarkBox(const fs::path& pdf, const fs::path& folder) {
  const fs::path out = folder / "page";
  test::RunCommand("pdftoppm -r 30 -gray -singlefile '" + pdf.string() + "' '" + out.string() + "'");
  const std::string pgm = test::ReadBytes(fs::path(out.string() + ".pgm"));
  std::istringstream head(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  head >> magic >> w >> h >> max;
  const size_t start = pgm.size() - size_t(w) * h;
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (uint8_t(pgm[start + size_t(y) * w + x]) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return {double(left) / w, double(top) / h, double(right + 1) / w, double(bottom + 1) / h};
}

TEST(Printing, WidePictureOnLandscapeTallOnPortrait) {
  test::TestFolders t;
  struct Case {
    int w, h;
    bool landscape;
  };
  for (const Case c : {Case{600, 100, true}, Case{100, 300, false}, Case{200, 200, false}}) {
    ScriptedUiServices ui;
    const fs::path pdf = t.root() / ("p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".pdf");
    ui.Queue(Pdf(pdf));
    QImage image(c.w, c.h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(PrintGraphic(ui, PictureOfImage(image)));
    const auto [pw, ph] = PdfPageSize(pdf);
    ASSERT_GT(pw, 0);
    EXPECT_EQ(pw > ph, c.landscape) << pw << " x " << ph;
    EXPECT_EQ(PdfPages(pdf), 1);
    // Within the page, its proportions kept: the wide picture (6 : 1)
    // fills the width between the side margins instead of running off.
    const auto [left, top, right, bottom] = DarkBox(pdf, t.root());
    EXPECT_GT(left, 0.0);
    EXPECT_LT(right, 1.0);
    EXPECT_GT(top, 0.0);
    EXPECT_LT(bottom, 1.0);
    EXPECT_NEAR((right - left) * pw / ((bottom - top) * ph), double(c.w) / c.h, 0.15 * c.w / c.h);
  }
  // The preview route of the chart windows prints to the scripted PDF: a
  // portrait page with the picture inside its 5 % margins.
  ScriptedUiServices ui;
  const fs::path pdf = t.root() / "preview.pdf";
  ui.Queue(Pdf(pdf));
  const QtPicture painted = PictureOfPainter(QSize(300, 200), [](QPainter& p, const QRect&) {
    p.drawText(QRect(0, 0, 300, 200), Qt::AlignCenter, "Chart text");
  });
  ASSERT_TRUE(PrintPreview(ui, painted));
  EXPECT_EQ(PdfPages(pdf), 1);
  const auto [pw, ph] = PdfPageSize(pdf);
  EXPECT_LT(pw, ph);
}

}  // namespace printing_test
}  // namespace lexi
