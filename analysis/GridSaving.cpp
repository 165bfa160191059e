/*
 * Writes a result grid in the format picked by the typed extension or the save dialog.
 * SaveTableToDisk asks for a name, settles the format with GridFormatFor and the name with
 * GridFileNameFor, and may switch an oversized Excel save to tab-delimited. It then asks before
 * replacing a file and calls WriteGridInFormat. That function opens one AtomicFileWriter, hands it
 * to one of six writers that read the grid through RowCount, ColCount and CellText, and commits
 * only when the writer returns. The gridsaving_impl helpers turn line breaks into what each format
 * holds and recognise numeric cells for the worksheet.
 */
#include "analysis/GridSaving.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <memory>

#include "analysis/GridFile.h"
#include "engine/UiServices.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {

namespace gridsaving_impl {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A path as the cp1252 text of a message.
std::string PathText(const std::filesystem::path& p) { return cp1252::FromUtf8(p.string()); }

// Calls fn(piece, isBreak) over text, a line break (CRLF, CR or LF) being
// one break.
template <typename Fn>
void ForEachLinePiece(std::string_view text, Fn fn) {
  // For "a\r\nb\n", fn gets ("a",false), a break, ("b",false), a break, then ("",false); the last
  // piece is always reported, even when it is empty.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    fn(text.substr(start, i - start), false);
    fn(std::string_view(), true);
    // Skipping the LF after a CR makes CRLF count as one break rather than two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  fn(text.substr(start), false);
}

// The text with each line break written as one separator character.
std::string JoinLines(std::string_view text, char separator) {
  std::string out;
  out.reserve(text.size());
  ForEachLinePiece(text, [&](std::string_view piece, bool isBreak) {
    if (isBreak)
      out += separator;
    else
      out += piece;
  });
  return out;
}

// A cell of the plain-text format: each line break one space.
std::string OneLine(std::string_view text) { return JoinLines(text, ' '); }

// Escapes &, <, > and " and turns each line break into <br>, so "a<b\nc" becomes "a&lt;b<br>c".
void AppendHtmlCell(std::string& line, std::string_view text) {
  ForEachLinePiece(text, [&](std::string_view piece, bool isBreak) {
    if (isBreak) {
      line += "<br>";
      return;
    }
    for (char c : piece) {
      switch (c) {
        case '&': line += "&amp;"; break;
        case '<': line += "&lt;"; break;
        case '>': line += "&gt;"; break;
        case '"': line += "&quot;"; break;
        default: line += c;
      }
    }
  });
}

// A worksheet cell's line breaks are single line feeds, as the worksheet
// keeps them.
std::string WorksheetText(std::string_view text) { return JoinLines(text, '\n'); }

// A cell whose whole text (spaces around it aside) is a number as the grid
// writes numbers, optionally followed by "%".
struct CellNumber {
  double value = 0;
  bool percent = false;
  int decimals = 0;
};

// For " 12.50% " it trims to "12.50%", notes the percent, counts two decimals and returns 0.125.
// Inputs such as "5.", ".5", "%" and "1e3" are refused, because digits must stand on both sides of
// a point and nothing else may follow.
std::optional<CellNumber> ParseCellNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  CellNumber n;
  if (!text.empty() && text.back() == '%') {
    n.percent = true;
    text.remove_suffix(1);
  }
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t intStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == intStart) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const size_t fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fracStart) return std::nullopt;
    n.decimals = static_cast<int>(i - fracStart);
  }
  if (i != text.size()) return std::nullopt;
  // from_chars does not accept a leading '+', so it is dropped here; a '-' is kept.
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), n.value).ec != std::errc()) return std::nullopt;
  if (n.percent) n.value /= 100;
  return n;
}

// The libxlsxwriter workbook, closed (and freed) exactly once.
struct Workbook {
  lxw_workbook* book = nullptr;
  // Closing in the destructor releases the workbook when a write throws before Close is reached.
  ~Workbook() {
    if (book) workbook_close(book);
  }
  lxw_error Close() {
    lxw_error e = workbook_close(book);
    // Clearing the pointer keeps the destructor from closing the same workbook a second time.
    book = nullptr;
    return e;
  }
};

// Turns a library error code into a FileError that names the target and gives the library's text
// for the code.
void Check(lxw_error e, const AtomicFileWriter& out) {
  if (e != LXW_NO_ERROR)
    throw FileError("Cannot write file " + out.Target().string() + ": " + lxw_strerror(e));
}

}  // namespace gridsaving_impl

void AppendDelimitedCell(std::string& line, std::string_view text, char delimiter) {
  // The trailing zero ends the set as a C string, which is how find_first_of reads it.
  const char specials[] = {delimiter, '"', '\r', '\n', '\0'};
  if (text.find_first_of(specials) == std::string_view::npos) {
    line += text;
    return;
  }
  // With ',' as delimiter, say "hi" becomes "say ""hi""": the whole text is quoted and each quote
  // inside is doubled.
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

GridFormat GridFormatFor(const std::filesystem::path& chosen, int filterEntry) {
  // extension() keeps the dot, so "Data.csv" gives ".CSV".
  const std::string ext = gridsaving_impl::UpperAscii(chosen.extension().string());
  if (ext == ".HTM") return GridFormat::Html;
  if (ext == ".CSV") return GridFormat::Csv;
  if (ext == ".TAB") return GridFormat::Tab;
  if (ext == ".TXT") return GridFormat::Text;
  if (ext == ".XLS" || ext == ".XLSX") return GridFormat::Excel;
  if (ext == ".QGF") return GridFormat::GridFile;
  // Any other extension, or none, falls back to the dialog entry clamped to 1..6. Only ".HTM"
  // matches HTML by name, so "grid.html" is HTML with entry 4 but plain text with entry 1.
  return static_cast<GridFormat>(std::clamp(filterEntry, 1, 6));
}

std::filesystem::path GridFileNameFor(const std::filesystem::path& chosen, GridFormat format) {
  static constexpr const char* kExtensions[] = {".TXT", ".TAB", ".CSV", ".HTM", ".XLSX", ".QGF"};
  std::filesystem::path name = chosen;
  // The table follows the enum's order, so format 5 (Excel) reads index 4, ".XLSX". For example,
  // "report.html" saved as HTML becomes "report.HTM".
  name.replace_extension(kExtensions[static_cast<int>(format) - 1]);
  if (format == GridFormat::Text) name = std::filesystem::absolute(name);
  return name;
}

std::optional<std::string> WorksheetLimitQuestion(int rows, int cols, const std::filesystem::path& tabName) {
  std::string what;
  // Columns are checked first, so a grid over both limits reports the columns.
  if (cols > kWorksheetMaxCols)
    what = "Too many columns for Excel files!";
  else if (rows > kWorksheetMaxRows)
    what = "Too many rows for Excel files!";
  else
    return std::nullopt;
  return what + "\r\nSave in Tab delimited format under " + gridsaving_impl::PathText(tabName) + "?";
}

void WriteGridAsText(const GridSource& grid, AtomicFileWriter& out) {
  const int rows = grid.RowCount(), cols = grid.ColCount();
  std::vector<size_t> widths(static_cast<size_t>(cols), 0);
  // A first pass measures each column's widest one-line cell, so the second pass knows how far to
  // pad.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      widths[static_cast<size_t>(c)] =
          std::max(widths[static_cast<size_t>(c)], gridsaving_impl::OneLine(grid.CellText(r, c)).size());
  std::string line;
  for (int r = 0; r < rows; ++r) {
    line.clear();
    for (int c = 0; c < cols; ++c) {
      if (c > 0) line += ' ';
      std::string cell = gridsaving_impl::OneLine(grid.CellText(r, c));
      line += cell;
      // Every column but the last is padded to its width, then one space separates columns. With
      // widths 3 and 2, cells "ab" and "x" give "ab  x".
      if (c + 1 < cols) line.append(widths[static_cast<size_t>(c)] - cell.size(), ' ');
    }
    line += "\r\n";
    out.Write(line);
  }
}

void WriteGridDelimited(const GridSource& grid, char delimiter, AtomicFileWriter& out) {
  const int rows = grid.RowCount(), cols = grid.ColCount();
  std::string line;
  for (int r = 0; r < rows; ++r) {
    line.clear();
    for (int c = 0; c < cols; ++c) {
      if (c > 0) line += delimiter;
      AppendDelimitedCell(line, grid.CellText(r, c), delimiter);
    }
    line += "\r\n";
    out.Write(line);
  }
}

void WriteGridAsHtml(const GridSource& grid, AtomicFileWriter& out) {
  out.Write(
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
      "</head>\r\n<body>\r\n<table border=\"1\">\r\n");
  const int rows = grid.RowCount(), cols = grid.ColCount();
  std::string line;
  for (int r = 0; r < rows; ++r) {
    line = "<tr>";
    for (int c = 0; c < cols; ++c) {
      line += "<td>";
      gridsaving_impl::AppendHtmlCell(line, grid.CellText(r, c));
      line += "</td>";
    }
    line += "</tr>\r\n";
    out.Write(line);
  }
  out.Write("</table>\r\n</body>\r\n</html>\r\n");
}

void WriteGridAsWorksheet(const GridSource& grid, AtomicFileWriter& out) {
  using gridsaving_impl::Check;
  const int rows = grid.RowCount(), cols = grid.ColCount();
  // The limits are checked again here, so a direct call cannot write a sheet the format cannot
  // hold.
  if (rows > kWorksheetMaxRows || cols > kWorksheetMaxCols)
    throw FileError("Cannot write file " + out.Target().string() + ": the grid does not fit a worksheet");
  // The library opens the work file by its path itself instead of writing through out.
  const std::filesystem::path& work = out.ReleaseWorkPath();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
  gridsaving_impl::Workbook wb;
  wb.book = workbook_new_opt(work.c_str(), &options);
  if (!wb.book) throw FileError("Cannot write file " + out.Target().string());
  lxw_worksheet* sheet = workbook_add_worksheet(wb.book, nullptr);
  if (!sheet) throw FileError("Cannot write file " + out.Target().string());
  // Column widths: the screen's pixels in the worksheet's character units.
  for (int c = 0; c < cols; ++c)
    Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                               std::max(1.0, (grid.ColumnWidth(c) - 5) / 7.0), nullptr),
          out);
  std::map<int, lxw_format*> percentFormats;  // by decimals
  // One format is made per decimal count on first use and then reused; 2 decimals gives "0.00%"
  // and none gives "0%".
  auto percentFormat = [&](int decimals) {
    lxw_format*& f = percentFormats[decimals];
    if (!f) {
      f = workbook_add_format(wb.book);
      format_set_num_format(f, (decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') + "%" : "0%").c_str());
    }
    return f;
  };
  constexpr size_t kMaxCellText = 32767;  // a worksheet cell holds no more
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string text = grid.CellText(r, c);
      if (text.empty()) continue;
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      if (auto n = gridsaving_impl::ParseCellNumber(text)) {
        Check(worksheet_write_number(sheet, row, col, n->value, n->percent ? percentFormat(n->decimals) : nullptr),
              out);
      } else {
        text = gridsaving_impl::WorksheetText(text);
        // The truncation counts cp1252 bytes, before the conversion to UTF-8.
        if (text.size() > kMaxCellText) text.resize(kMaxCellText);
        Check(worksheet_write_string(sheet, row, col, cp1252::ToUtf8(text).c_str(), nullptr), out);
      }
    }
  }
  // Close finishes the workbook on disk, so its error is checked like the writes.
  Check(wb.Close(), out);
}

void WriteGridInFormat(const GridSource& grid, GridFormat format, const std::filesystem::path& file) {
  AtomicFileWriter out(file);
  switch (format) {
    case GridFormat::Text: WriteGridAsText(grid, out); break;
    case GridFormat::Tab: WriteGridDelimited(grid, '\t', out); break;
    case GridFormat::Csv: WriteGridDelimited(grid, ',', out); break;
    case GridFormat::Html: WriteGridAsHtml(grid, out); break;
    case GridFormat::Excel: WriteGridAsWorksheet(grid, out); break;
    case GridFormat::GridFile: WriteGridFile(grid, out); break;
  }
  // This is reached only after the writer returns; if a writer throws, the commit is skipped and
  // the target stays as it was.
  out.Commit();
}

bool TSaveInfoDlg::MayReplace(const std::filesystem::path& file, const std::filesystem::path& chosen) {
  std::error_code ec;
  // Saving under the name typed in the dialog needs no question here. A file whose existence
  // cannot be checked counts as absent.
  if (file == chosen || !std::filesystem::exists(file, ec)) return true;
  return ui_.AskYesNo(gridsaving_impl::PathText(file) + " already exists.\r\nDo you want to replace it?");
}

void TSaveInfoDlg::SaveTableToDisk(bool askFile, const std::string& title, const GridSource& grid) {
  if (!askFile) return;
  FileChoice choice;
  choice.caption = title;
  choice.filter = std::string(kGridSaveFilter);
  choice.filterIndex = FilterIndex;
  int entry = FilterIndex;
  std::optional<std::filesystem::path> chosen = ui_.ChooseSaveFile(choice, &entry);
  if (!chosen) return;
  // The entry is remembered before the format is settled, so the next save opens on it even if
  // this one is declined later.
  FilterIndex = entry;
  GridFormat format = GridFormatFor(*chosen, entry);
  std::filesystem::path file = GridFileNameFor(*chosen, format);
  // Only Excel has size limits. If the user declines the tab-delimited offer, nothing is written.
  if (format == GridFormat::Excel) {
    const std::filesystem::path tab = GridFileNameFor(*chosen, GridFormat::Tab);
    if (auto question = WorksheetLimitQuestion(grid.RowCount(), grid.ColCount(), tab)) {
      if (!ui_.AskYesNo(*question)) return;
      format = GridFormat::Tab;
      file = tab;
    }
  }
  if (!MayReplace(file, *chosen)) return;
  try {
    WriteGridInFormat(grid, format, file);
  } catch (const FileError& e) {
    // The grid file's message wording differs from the other formats'. An empty reason adds no
    // colon.
    ui_.ShowError((format == GridFormat::GridFile ? "Cannot Create " : "Cannot create file ") +
                  gridsaving_impl::PathText(file) + (e.Reason().empty() ? "" : ": " + e.Reason()));
  }
}

}  // namespace lexi
