#pragma once
// The grid file (".QGF"): a saved result grid that the drag-and-drop
// editor reads back as a word source. cp1252 text with CRLF line ends:
//   "cols,rows"
//   "cw " + c + "," + width          one line per column (0-based)
//   c + "," + r + "," + text         every non-empty cell, row by row
// A cell's line breaks are written as TAB (for CR) and backspace (for LF)
// so that each cell stays on one line.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class GridSource;
class AtomicFileWriter;

// A cell's text as the grid file holds it: every line break (CRLF, a lone
// LF or a lone CR) becomes TAB + backspace.
std::string EncodeGridFileText(std::string_view text);
// The reverse, applied when the text holds a backspace: TAB reads as CR
// and backspace as LF.
std::string DecodeGridFileText(std::string_view text);

// Writes the whole grid file to out (not committed).
void WriteGridFile(const GridSource& grid, AtomicFileWriter& out);

struct GridFileCell {
  int col = 0;
  int row = 0;
  std::string text;  // decoded
};

struct GridFileContents {
  int cols = 0;
  int rows = 0;
  // Up to the last column with a "cw" line (never sized by the declared
  // count); a column without its line reads 0.
  std::vector<int> widths;
  std::vector<GridFileCell> cells;  // in file order
};

// A grid file that does not read: the message names the 1-based line.
class GridFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest counts a grid file may declare; anything above is not a grid
// this system writes.
inline constexpr int kGridFileMaxCols = 1 << 24;
inline constexpr int kGridFileMaxRows = 1 << 30;

// Reads a grid file's bytes (CR, LF or CRLF line ends). Throws
// GridFileError for a malformed line, an absurd count or a cell or width
// outside the declared size.
GridFileContents ReadGridFile(std::string_view bytes);

}  // namespace lexi
