// Saving result grids: the format chosen by the typed extension, the six
// writers read back by independent readers (Python's csv and html.parser,
// openpyxl), the grid file and its reader, the worksheet's limits and the
// save dialog's flow.
#include "analysis/GridSaving.h"

#include <gtest/gtest.h>

#include "analysis/GridFile.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace grid_saving_test {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Headings, an entity cell, numbers and percents, an empty cell, a CRLF
// cell, a lone-LF cell, a comma and a TAB inside texts, cp1252 letters.
const Rows kFixture = {
    {"WORD", "FREQUENCY", "% SHOWED", "NOTE"},
    {"a&b<c>\"d\"", "12", "9.0%", ""},
    {"two\r\nlines", "-3.25", "12.5%", "x,y"},
    {"lone\nlf", "+4", "100%", "tab\there \xe9t\xe9"},
};
// Column widths of the fixture: the grid file writes them as "cw index,width" lines and reads them
// back unchanged.
const std::vector<int> kWidths = {80, 64, 70, 50};

// A grid of any size whose cells are made when asked for.
class WideGrid : public GridSource {
 public:
  WideGrid(int rows, int cols) : rows_(rows), cols_(cols) {}
  int RowCount() const override { return rows_; }
  int ColCount() const override { return cols_; }
  // Cell text is row*10 plus the column's last digit. For example, row 2, column 16384 gives 20+4
  // = "24", which the wide-grid test expects at the very end.
  std::string CellText(int row, int col) const override { return std::to_string(row * 10 + col % 10); }
  int ColumnWidth(int) const override { return 40; }

 private:
  int rows_, cols_;
};

// The save dialog over the fixture grid, in a folder of its own.
struct Saving {
  // Members are built in declaration order, so ui must come before the dlg that takes it. The
  // tests unpack these four members by structured binding in this order.
  test::TestFolders t;
  test::ScriptedUiServices ui;
  TSaveInfoDlg dlg{ui};
  TextGridSource grid{kFixture, kWidths};
};

// Returns the path it wrote so a call can go straight into a reader.
fs::path Save(const fs::path& file, GridFormat format) {
  TextGridSource grid(kFixture, kWidths);
  WriteGridInFormat(grid, format, file);
  return file;
}

}  // namespace grid_saving_test

using namespace grid_saving_test;

TEST(GridSaving, TheTypedExtensionChoosesTheFormatWhateverTheEntry) {
  struct Case {
    const char* name;
    int formats[6];  // by the chosen entry 1..6
    const char* written;
  };
  // A recognised extension fixes the format for every entry; ".xls" also counts as the worksheet
  // and is written as ".XLSX". An unknown or missing extension falls back to the chosen entry, and
  // the file then gets that format's own extension.
  const Case cases[] = {
      {"t.txt", {1, 1, 1, 1, 1, 1}, ".TXT"},   {"t.Tab", {2, 2, 2, 2, 2, 2}, ".TAB"},
      {"t.csv", {3, 3, 3, 3, 3, 3}, ".CSV"},   {"t.htm", {4, 4, 4, 4, 4, 4}, ".HTM"},
      {"t.xls", {5, 5, 5, 5, 5, 5}, ".XLSX"},  {"t.XLSX", {5, 5, 5, 5, 5, 5}, ".XLSX"},
      {"t.qgf", {6, 6, 6, 6, 6, 6}, ".QGF"},   {"t.html", {1, 2, 3, 4, 5, 6}, nullptr},
      {"t.doc", {1, 2, 3, 4, 5, 6}, nullptr},  {"t", {1, 2, 3, 4, 5, 6}, nullptr},
  };
  // Indexed by the format's value minus one, so the formats are numbered 1..6 in this order.
  static const char* kOwn[] = {".TXT", ".TAB", ".CSV", ".HTM", ".XLSX", ".QGF"};
  for (const Case& c : cases) {
    for (int entry = 1; entry <= 6; ++entry) {
      SCOPED_TRACE(std::string(c.name) + " entry " + std::to_string(entry));
      GridFormat f = GridFormatFor(c.name, entry);
      EXPECT_EQ(static_cast<int>(f), c.formats[entry - 1]);
      const fs::path written = GridFileNameFor(fs::path("/d") / c.name, f);
      // For example, "t.doc" with entry 3 gives format 3, so the expected extension is kOwn[2],
      // ".CSV".
      EXPECT_EQ(written.extension().string(), c.written ? c.written : kOwn[static_cast<int>(f) - 1]);
      EXPECT_EQ(written.stem(), "t");
    }
  }
  // ".html" with the HTML entry gives ".HTM"; ".csv" with the Excel entry a
  // comma-delimited ".CSV"; plain text has its full path expanded.
  EXPECT_EQ(GridFileNameFor("/d/t.html", GridFormatFor("t.html", 4)), fs::path("/d/t.HTM"));
  EXPECT_EQ(GridFileNameFor("/d/t.csv", GridFormatFor("t.csv", 5)), fs::path("/d/t.CSV"));
  EXPECT_EQ(GridFileNameFor("rel/t.txt", GridFormat::Text), fs::absolute("rel/t.TXT"));
}

TEST(GridSaving, TheGridFileMatchesItsLayoutAndReadsBackToTheSameCells) {
  test::TestFolders t;
  // The header holds the two sizes, then one "cw" line per width, then one "col,row,text" line per
  // cell. The empty NOTE of row 1 gets no line. Both the CRLF and the lone LF are written as a TAB
  // followed by a backspace, so no cell splits a line.
  const fs::path p = Save(t.root() / "g.QGF", GridFormat::GridFile);
  EXPECT_EQ(test::ReadBytes(p),
            "4,4\r\n"
            "cw 0,80\r\ncw 1,64\r\ncw 2,70\r\ncw 3,50\r\n"
            "0,0,WORD\r\n1,0,FREQUENCY\r\n2,0,% SHOWED\r\n3,0,NOTE\r\n"
            "0,1,a&b<c>\"d\"\r\n1,1,12\r\n2,1,9.0%\r\n"
            "0,2,two\t\blines\r\n1,2,-3.25\r\n2,2,12.5%\r\n3,2,x,y\r\n"
            "0,3,lone\t\blf\r\n1,3,+4\r\n2,3,100%\r\n3,3,tab\there \xe9t\xe9\r\n");
  GridFileContents g = ReadGridFile(ReadFileBytes(p));
  EXPECT_EQ(g.cols, 4);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.widths, kWidths);
  Rows back(4, std::vector<std::string>(4));
  // Cells absent from the file stay empty strings, which is how the empty NOTE comes back.
  for (const GridFileCell& c : g.cells) back[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)] = c.text;
  Rows expected = kFixture;
  expected[3][0] = "lone\r\nlf";  // a lone line feed comes back as a line break
  EXPECT_EQ(back, expected);
}

// Each bad input must raise GridFileError naming the line that failed. The first size is the
// column count: 16000000 is accepted below but 20000000 is rejected, and -1 and an int-overflowing
// count fail too. A width index or cell position past its size, a non-numeric width, a line
// without commas and a leading blank all fail on their own line.
TEST(GridSaving, TheGridFileReaderNamesTheLineOfWhatItCannotRead) {
  const struct {
    const char* bytes;
    const char* line;
  } cases[] = {
      {"", "line 1"},
      {"x,y\r\n", "line 1"},
      {"-1,2\r\n", "line 1"},
      {"99999999999,2\r\n", "line 1"},
      {"20000000,2\r\n", "line 1"},
      {"2,2\r\ncw 0,10\r\ncw 2,10\r\n", "line 3"},
      {"2,2\r\ncw 0,wide\r\n", "line 2"},
      {"2,2\r\n0,0,a\r\n2,0,b\r\n", "line 3"},
      {"2,2\r\n0,0,a\r\n0,2,b\r\n", "line 3"},
      {"2,2\r\nno commas\r\n", "line 2"},
      {"2,2\r\n0,x,t\r\n", "line 2"},
      {"2,2\r\n 0,0,t\r\n", "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    try {
      ReadGridFile(c.bytes);
      ADD_FAILURE() << "read without error";
    } catch (const GridFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
  }
  // A huge declared size with few cells allocates nothing for the size.
  GridFileContents g = ReadGridFile("16000000,1000000000\n15999999,999999999,far\n");
  // Only the one listed cell comes back, and with no "cw" lines the widths stay empty, so the
  // declared sizes are never used to size storage.
  ASSERT_EQ(g.cells.size(), 1u);
  EXPECT_EQ(g.cells[0].text, "far");
  EXPECT_TRUE(g.widths.empty());
}

TEST(GridSaving, PlainTextPadsColumnsToTheirWidestCell) {
  test::TestFolders t;
  const fs::path p = Save(t.root() / "g.TXT", GridFormat::Text);
  // Every column but the last is padded to its widest cell plus one blank. Column 0's widest cell,
  // a&b<c>"d", is 9 characters, so "WORD" gets 6 blanks. Line breaks inside cells become one
  // blank, and the last column is not padded.
  EXPECT_EQ(test::ReadBytes(p),
            "WORD      FREQUENCY % SHOWED NOTE\r\n"
            "a&b<c>\"d\" 12        9.0%     \r\n"
            "two lines -3.25     12.5%    x,y\r\n"
            "lone lf   +4        100%     tab\there \xe9t\xe9\r\n");
}

TEST(GridSaving, DelimitedFilesReadBackWithPythonsCsvModule) {
  test::TestFolders t;
  // Both delimiters must give these rows. The CRLF and the lone LF stay inside their cells, so the
  // writer quoted them, and \xe9 reads back as é.
  const std::string rows =
      R"([["WORD", "FREQUENCY", "% SHOWED", "NOTE"], ["a&b<c>\"d\"", "12", "9.0%", ""], )"
      R"(["two\r\nlines", "-3.25", "12.5%", "x,y"], ["lone\nlf", "+4", "100%", "tab\there \u00e9t\u00e9"]])"
      "\n";
  EXPECT_EQ(test::GridReadback("csv", Save(t.root() / "g.CSV", GridFormat::Csv)), rows);
  EXPECT_EQ(test::GridReadback("tab", Save(t.root() / "g.TAB", GridFormat::Tab)), rows);
  // Unquoted cells stay as they are; lines end with CRLF.
  EXPECT_EQ(test::ReadBytes(t.root() / "g.CSV").substr(0, 30), "WORD,FREQUENCY,% SHOWED,NOTE\r\n");
}

TEST(GridSaving, HtmlReadsBackWithPythonsHtmlParser) {
  test::TestFolders t;
  // The parser finds a windows-1252 charset, and the CRLF cell comes back as a single "\n".
  EXPECT_EQ(test::GridReadback("html", Save(t.root() / "g.HTM", GridFormat::Html)),
            R"({"charset": "windows-1252", "rows": [["WORD", "FREQUENCY", "% SHOWED", "NOTE"], )"
            R"(["a&b<c>\"d\"", "12", "9.0%", ""], ["two\nlines", "-3.25", "12.5%", "x,y"], )"
            R"(["lone\nlf", "+4", "100%", "tab\there \u00e9t\u00e9"]]})"
            "\n");
  const std::string bytes = test::ReadBytes(t.root() / "g.HTM");
  // In the raw bytes, &, <, > and " are written as entities and the empty cell is an empty td.
  EXPECT_NE(bytes.find("<td>a&amp;b&lt;c&gt;&quot;d&quot;</td><td>12</td><td>9.0%</td><td></td></tr>"),
            std::string::npos);
}

TEST(GridSaving, WorksheetReadsBackWithOpenpyxl) {
  test::TestFolders t;
  // Number-like cells become numbers formatted "General", so "+4" becomes 4. Percents become
  // fractions whose format keeps the written decimals: 9.0% gives 0.09 "0.0%" and 100% gives 1
  // "0%". The empty cell is null, and a CRLF reads back as "\n".
  EXPECT_EQ(test::GridReadback("xlsx", Save(t.root() / "g.XLSX", GridFormat::Excel)),
            R"([["WORD", "FREQUENCY", "% SHOWED", "NOTE"], ["a&b<c>\"d\"", [12, "General"], [0.09, "0.0%"], null], )"
            R"(["two\nlines", [-3.25, "General"], [0.125, "0.0%"], "x,y"], )"
            R"(["lone\nlf", [4, "General"], [1, "0%"], "tab\there \u00e9t\u00e9"]])"
            "\n");
  // No work file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.root())) ++files;
  EXPECT_EQ(files, 4);  // program/, temp/, settings/ and the worksheet
}

TEST(GridSaving, TheWorksheetsLimitsAskForATabDelimitedFile) {
  const struct {
    int cols, rows;
    // A null question means the size fits: 16384 columns by 1048576 rows is the largest allowed.
    // When both limits are passed, the columns message is the one shown.
    const char* question;
  } cases[] = {
      {16384, 1048576, nullptr},
      {16385, 1, "Too many columns for Excel files!\r\nSave in Tab delimited format under /d/t.TAB?"},
      {50001, 500, "Too many columns for Excel files!\r\nSave in Tab delimited format under /d/t.TAB?"},
      {1, 1048577, "Too many rows for Excel files!\r\nSave in Tab delimited format under /d/t.TAB?"},
      {16385, 1048577, "Too many columns for Excel files!\r\nSave in Tab delimited format under /d/t.TAB?"},
  };
  for (const auto& c : cases) {
    // Note the argument order, rows then columns, while each case lists columns first.
    auto q = WorksheetLimitQuestion(c.rows, c.cols, "/d/t.TAB");
    EXPECT_EQ(q.has_value(), c.question != nullptr) << c.cols << " x " << c.rows;
    if (q && c.question) {
      EXPECT_EQ(*q, c.question);
    }
  }
}

TEST(SaveTableToDisk, AsksOnceWithTheTitleAndFilterAndWritesTheTypedFormat) {
  Saving f;
  auto& [t, ui, dlg, grid] = f;
  // With false, no dialog is shown and nothing is written.
  dlg.SaveTableToDisk(false, "Save Word count table", grid);
  EXPECT_TRUE(ui.shown.empty());

  // ".csv" typed with the Excel entry: a comma-delimited ".CSV".
  ui.Queue(test::SavedAs{t.root() / "words.csv", 5});
  dlg.SaveTableToDisk(true, "Save Word count table", grid);
  EXPECT_EQ(ui.shown, std::vector<std::string>{"save: Save Word count table"});
  EXPECT_EQ(ui.lastSaveChoice.filter, kGridSaveFilter);
  // The first dialog opens on entry 1.
  EXPECT_EQ(ui.lastSaveChoice.filterIndex, 1);
  EXPECT_EQ(test::ReadBytes(t.root() / "words.CSV").substr(0, 5), "WORD,");
  // The next save opens on the entry chosen last.
  ui.Queue(test::SavedAs{t.root() / "words.html", 4});
  dlg.SaveTableToDisk(true, "Save Crosstabulation table", grid);
  // The second dialog opens on entry 5, the one chosen before, and afterwards FilterIndex holds
  // the newly chosen 4.
  EXPECT_EQ(ui.lastSaveChoice.filterIndex, 5);
  EXPECT_TRUE(fs::exists(t.root() / "words.HTM"));
  EXPECT_EQ(dlg.FilterIndex, 4);
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(SaveTableToDisk, AReplacedExtensionThatNamesAnExistingFileAsksFirst) {
  Saving f;
  auto& [t, ui, dlg, grid] = f;
  // "grid.dat" with the Tab entry becomes grid.TAB, a name the dialog never showed, so overwriting
  // it needs its own question. Answering no keeps the file.
  const fs::path existing = t.Write("grid.TAB", "keep me");
  ui.Queue(test::SavedAs{t.root() / "grid.dat", 2});
  ui.Queue(false);
  dlg.SaveTableToDisk(true, "Save", grid);
  EXPECT_TRUE(ui.Saw("ask: " + existing.string() + " already exists."));
  EXPECT_EQ(test::ReadBytes(existing), "keep me");
  ui.Queue(test::SavedAs{t.root() / "grid.dat", 2});
  // Answering yes overwrites the file with the tab-delimited grid.
  ui.Queue(true);
  dlg.SaveTableToDisk(true, "Save", grid);
  EXPECT_EQ(test::ReadBytes(existing).substr(0, 5), "WORD\t");
  // The name chosen in the dialog is not asked about again.
  ui.shown.clear();
  ui.Queue(test::SavedAs{existing, 2});
  dlg.SaveTableToDisk(true, "Save", grid);
  // Only the save dialog itself was shown.
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(SaveTableToDisk, AGridTooWideForAWorksheetOffersATabDelimitedFile) {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  TSaveInfoDlg dlg(ui);
  // One column over the worksheet's limit.
  WideGrid grid(3, 16385);
  ui.Queue(test::SavedAs{t.root() / "wide.xlsx", 5});
  // Declining the offer writes nothing; the three entries left are the test folders.
  ui.Queue(false);
  dlg.SaveTableToDisk(true, "Save", grid);
  EXPECT_TRUE(ui.Saw("ask: Too many columns for Excel files!\r\nSave in Tab delimited format under " +
                     (t.root() / "wide.TAB").string() + "?"));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.root())) ++files;
  EXPECT_EQ(files, 3);  // nothing written

  ui.Queue(test::SavedAs{t.root() / "wide.xlsx", 5});
  // Accepting writes the tab-delimited file in place of the worksheet.
  ui.Queue(true);
  dlg.SaveTableToDisk(true, "Save", grid);
  ASSERT_TRUE(fs::exists(t.root() / "wide.TAB"));
  EXPECT_FALSE(fs::exists(t.root() / "wide.XLSX"));
  // csv reads it back: 3 rows of 16,385 cells.
  const std::string back = test::GridReadback("tab", t.root() / "wide.TAB");
  // Row 0 starts "0","1", row 2 starts "20","21", and the last cells are columns 16383 and 16384,
  // giving "23","24".
  EXPECT_EQ(back.rfind("[[\"0\", \"1\", ", 0), 0u);
  EXPECT_NE(back.find("], [\"20\", \"21\", "), std::string::npos);
  EXPECT_TRUE(back.ends_with("\"23\", \"24\"]]\n")) << back.substr(back.size() - 40);
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(SaveTableToDisk, AFileThatCannotBeCreatedIsAnErrorAndChangesNothing) {
  Saving f;
  auto& [t, ui, dlg, grid] = f;
  const fs::path missing = t.root() / "no such folder";
  // g.txt with entry 1 is plain text, while g.qgf is a grid file by its extension. The two writers
  // word their errors differently, as the checks below show.
  ui.Queue(test::SavedAs{missing / "g.txt", 1});
  dlg.SaveTableToDisk(true, "Save", grid);
  ui.Queue(test::SavedAs{missing / "g.qgf", 1});
  dlg.SaveTableToDisk(true, "Save", grid);
  EXPECT_TRUE(ui.Saw("error: Cannot create file " + (missing / "g.TXT").string()));
  EXPECT_TRUE(ui.Saw("error: Cannot Create " + (missing / "g.QGF").string()));
  // Neither failed attempt creates the missing folder.
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace lexi
