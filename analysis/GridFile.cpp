/*
 * Converts between a grid and the grid file's text. WriteGridFile streams a size line, one width
 * line per column and one line per non-empty cell, passing each cell through EncodeGridFileText.
 * ReadGridFile splits the bytes into lines and parses them back, decoding each cell's text. Every
 * parse error goes through Fail, which throws GridFileError naming the 1-based line. Widths and
 * cells are checked against the size line, so that line must come first.
 */
#include "analysis/GridFile.h"

#include <charconv>

#include "analysis/GridSource.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

namespace lexi {

namespace gridfile_impl {

// A whole non-negative decimal number, nothing else.
bool ParseCount(std::string_view s, int& value) {
  // Ten digits at most keeps the value inside long long before the range test. The digit loop
  // rejects signs and spaces, so from_chars cannot fail here. For example, "2147483648" passes the
  // length test but exceeds 0x7fffffff and is refused.
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  long long v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v > 0x7fffffff) return false;
  value = static_cast<int>(v);
  return true;
}

[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw GridFileError("Grid file line " + std::to_string(line) + ": " + what);
}

// "a,b" as two counts.
bool SplitPair(std::string_view s, int& a, int& b) {
  size_t comma = s.find(',');
  // Only the first comma splits, so "3,4,5" fails because "4,5" is not a count.
  return comma != std::string_view::npos && ParseCount(s.substr(0, comma), a) && ParseCount(s.substr(comma + 1), b);
}

}  // namespace gridfile_impl

std::string EncodeGridFileText(std::string_view text) {
  // Text with no line break is returned as it is, skipping the copy loop.
  if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\t\b";
      // A CRLF pair is consumed as one break, so "a\r\nb" becomes "a\t\bb", the same as "a\nb".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeGridFileText(std::string_view text) {
  std::string out(text);
  // Only a backspace marks text as encoded; without one, TABs stay TABs.
  if (out.find('\b') == std::string::npos) return out;
  for (char& c : out) {
    if (c == '\t')
      c = '\r';
    else if (c == '\b')
      c = '\n';
  }
  return out;
}

void WriteGridFile(const GridSource& grid, AtomicFileWriter& out) {
  const int rows = grid.RowCount();
  const int cols = grid.ColCount();
  out.Write(std::to_string(cols) + "," + std::to_string(rows) + "\r\n");
  for (int c = 0; c < cols; ++c) out.Write("cw " + std::to_string(c) + "," + std::to_string(grid.ColumnWidth(c)) + "\r\n");
  std::string line;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string text = grid.CellText(r, c);
      // Empty cells get no line, so a reader sees only the cells that are listed.
      if (text.empty()) continue;
      line = std::to_string(c);
      line += ',';
      line += std::to_string(r);
      line += ',';
      line += EncodeGridFileText(text);
      line += "\r\n";
      out.Write(line);
    }
  }
}

GridFileContents ReadGridFile(std::string_view bytes) {
  using gridfile_impl::Fail;
  GridFileContents g;
  std::vector<std::string> lines = SplitLines(bytes);
  if (lines.empty()) Fail(1, "the file is empty");
  // Columns come first, then rows, in the same order the writer puts them in the header.
  if (!gridfile_impl::SplitPair(lines[0], g.cols, g.rows)) Fail(1, "expected \"columns,rows\"");
  if (g.cols > kGridFileMaxCols || g.rows > kGridFileMaxRows) Fail(1, "the grid's size is out of range");
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Width lines are recognised by their "cw " prefix before any cell parsing; cell lines start
    // with a digit, so they never match.
    if (line.rfind("cw ", 0) == 0) {
      int c = 0, width = 0;
      if (!gridfile_impl::SplitPair(line.substr(3), c, width)) Fail(i + 1, "expected \"cw column,width\"");
      if (c >= g.cols) Fail(i + 1, "column " + std::to_string(c) + " is outside the grid");
      // Widths grow with the lines read, never with the declared count.
      if (g.widths.size() <= static_cast<size_t>(c)) g.widths.resize(static_cast<size_t>(c) + 1, 0);
      g.widths[static_cast<size_t>(c)] = width;
      continue;
    }
    size_t first = line.find(',');
    // Only the first two commas split the line, so "2,5,a,b" gives column 2, row 5 and text "a,b".
    size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    GridFileCell cell;
    if (second == std::string_view::npos || !gridfile_impl::ParseCount(line.substr(0, first), cell.col) ||
        !gridfile_impl::ParseCount(line.substr(first + 1, second - first - 1), cell.row))
      Fail(i + 1, "expected \"column,row,text\"");
    if (cell.col >= g.cols || cell.row >= g.rows)
      Fail(i + 1, "cell " + std::to_string(cell.col) + "," + std::to_string(cell.row) + " is outside the grid");
    cell.text = DecodeGridFileText(line.substr(second + 1));
    g.cells.push_back(std::move(cell));
  }
  return g;
}

}  // namespace lexi
