#pragma once
// Saving any result grid: the one save dialog every grid uses, the choice
// of format by the typed extension, and the six writers. Every writer
// streams the grid row by row into a work file that replaces the target
// only when complete (platform/AtomicFile.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/GridSource.h"

namespace lexi {

class UiServices;
class AtomicFileWriter;

// The formats, numbered like the save dialog's entries.
enum class GridFormat : int { Text = 1, Tab = 2, Csv = 3, Html = 4, Excel = 5, GridFile = 6 };

inline constexpr std::string_view kGridSaveFilter =
    "ASCII file (*.txt)|*.TXT|Tab delimited (*.tab)|*.TAB|Comma delimited (*.csv)|*.CSV|"
    "HTML file (*.htm;*.html)|*.HTM;*.HTML|Excel (*.xlsx)|*.XLSX|Lexitune Grid (*.qgf)|*.QGF";

// The format a chosen name is written in: its extension (letter case
// ignored) when it names one, else the dialog's entry (1..6).
GridFormat GridFormatFor(const std::filesystem::path& chosen, int filterEntry);
// The name written: the chosen one with the format's own extension (for
// plain text the full path too).
std::filesystem::path GridFileNameFor(const std::filesystem::path& chosen, GridFormat format);

// The worksheet's limits.
inline constexpr int kWorksheetMaxCols = 16384;
inline constexpr int kWorksheetMaxRows = 1048576;
// The question asked when a grid does not fit a worksheet ("Too many
// columns/rows for Excel files!" ...), or nothing when it fits. tabName is
// the name of the tab-delimited file offered instead.
std::optional<std::string> WorksheetLimitQuestion(int rows, int cols, const std::filesystem::path& tabName);

// The writers (the file is not committed).
// Columns padded with spaces to their widest cell; a line break in a cell
// is one space.
void WriteGridAsText(const GridSource& grid, AtomicFileWriter& out);
// Cells separated by delimiter; a cell that holds the delimiter, a quote
// or a line break is quoted, its quotes doubled.
void WriteGridDelimited(const GridSource& grid, char delimiter, AtomicFileWriter& out);
// One cell of such a line, appended to line.
void AppendDelimitedCell(std::string& line, std::string_view text, char delimiter);
// An HTML page (cp1252, declared windows-1252) with one table row per row.
void WriteGridAsHtml(const GridSource& grid, AtomicFileWriter& out);
// A worksheet (.xlsx) written to the work file by name. Numbers ("." as
// decimal point, optional sign) are numbers; a number followed by "%" is
// that number / 100 shown as a percent with the same decimals.
void WriteGridAsWorksheet(const GridSource& grid, AtomicFileWriter& out);

// Writes grid to file in format (committed). Throws FileError on failure;
// the previous file is then left as it was.
void WriteGridInFormat(const GridSource& grid, GridFormat format, const std::filesystem::path& file);

// The grid saving dialog (`TSaveInfoDlg`). One dialog serves every grid, so
// it opens on the entry chosen last.
class TSaveInfoDlg {
 public:
  explicit TSaveInfoDlg(UiServices& ui) : ui_(ui) {}

  // Asks for a file (dialog title = title) and writes the grid in the
  // format chosen. With askFile false nothing happens. Errors go to the
  // error box.
  void SaveTableToDisk(bool askFile, const std::string& title, const GridSource& grid);

  int FilterIndex = 1;  // the entry the dialog opens on (1-based)

  // Asks before a file other than the one chosen in the dialog is replaced
  // (a name whose extension was changed); other savers ask the same way.
  bool MayReplace(const std::filesystem::path& file, const std::filesystem::path& chosen);

 private:
  UiServices& ui_;
};

}  // namespace lexi
