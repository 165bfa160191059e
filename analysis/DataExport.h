#pragma once
// Exporting the keyword-by-case matrix of the last count: one row per
// counted case (its record number, its cross-tabulation values, one value
// per keyword), written to a new file (a host data file with its ".STR", a
// tab- or comma-delimited file, an HTML page, a worksheet) or appended as
// variables to the current data file.
//
// The values come from the per-case keyword records, which hold the same
// rows in memory and on disk, so both working modes export the same file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/GridSource.h"
#include "engine/CaseRecords.h"

namespace lexi {

class AtomicFileWriter;
class DbfTable;
class TDM;
class UiServices;

// The save dialog of the export: its title and its entries (the
// destination is the entry chosen).
inline constexpr std::string_view kDataExportTitle = "Save Word Frequency List As";
inline constexpr std::string_view kDataExportFilter =
    "Tabulon file (*.dbf)|*.DBF|Tab Separated Files (*.tab)|*.TAB|Comma Separated Files (*.csv)|*.CSV|"
    "HTML file (*.htm;*.html)|*.HTML;*.HTM|Excel Files (*.xlsx)|*.XLSX";
enum class ExportTarget : int { HostFile = 1, Tab = 2, Csv = 3, Html = 4, Worksheet = 5 };

// The sibling program's temporary data file cannot be appended to.
inline constexpr std::string_view kTempDataFileName = "ZEPTEMP.DBF";
bool AppendToAllowed(const std::filesystem::path& dataFileName);

// A new host data file holds at most this many keyword variables.
inline constexpr size_t kMaxHostFileKeywords = 2020;
// A data file holds at most this many fields after an append.
inline constexpr size_t kMaxDataFileFields = 2000;

enum ExportDataType : int { kExportFrequency = 0, kExportOccurrence = 1, kExportPercent = 2 };

// What the export dialog leaves.
struct ExportChoice {
  bool AppendTo = false;
  int TypeOfData = kExportFrequency;
  bool UsePrefix = true;
  std::string VarPrefix = "WORD";
};

// ------------------------------------------------------------- The matrix

// The values of every counted case, in ascending record number. The
// matrix keeps its rows and each column's largest value; the values
// themselves are made again from the per-case records, row after row, by a
// RowReader, so that no copy of a large matrix is held.
class DataMatrix {
 public:
  using Cell = std::pair<uint32_t, double>;  // (keyword column, value)

  // One pass over the per-case records. keywords: the keyword list in its
  // order; a keyword without records is 0 in every case. Values by type:
  // the sum of the weighted frequencies of the keyword's rows in the case;
  // 1 when it has a row; the sum of those frequencies / the case's word
  // total x 100. Without columnMaxima the records are not read here and
  // ColumnMax is 0.
  static DataMatrix Build(const CaseRecordStore& store, std::span<const std::string> keywords, int typeOfData,
                          bool columnMaxima = true);

  size_t RowCount() const { return rows_.size(); }
  size_t KeywordCount() const { return columnMax_.size(); }
  uint32_t RecordNumber(size_t row) const { return rows_[row].recNo; }
  uint32_t CaseIndex(size_t row) const { return rows_[row].caseIndex; }
  // The largest value of keyword column k (0 when none).
  double ColumnMax(size_t k) const { return columnMax_[k]; }
  uint32_t MaxRecordNumber() const { return maxRecNo_; }
  const CaseRecordStore& Store() const { return *store_; }

  // The rows' values, row after row from the first.
  class RowReader {
   public:
    explicit RowReader(const DataMatrix& matrix);
    // The next row's values that were counted, by ascending keyword column
    // (every other column is 0); valid until the next call.
    std::span<const Cell> Next();

   private:
    const DataMatrix& m_;
    CaseRecordStore::CaseCursor cursor_;
    std::vector<double> dense_;
    std::vector<uint8_t> seen_;
    std::vector<Cell> cells_;
  };

 private:
  struct Row {
    uint32_t caseIndex;
    uint32_t recNo;
  };
  // The values of one case into cells; dense and seen hold 0 per column
  // before and after.
  void CaseCells(uint32_t caseIndex, std::span<const KeywordRow> rows, std::vector<double>& dense,
                 std::vector<uint8_t>& seen, std::vector<Cell>& cells) const;

  const CaseRecordStore* store_ = nullptr;
  int typeOfData_ = 0;
  std::vector<int32_t> columnOf_;  // keyword id -> column (-1: not exported)
  std::vector<Row> rows_;
  std::vector<double> columnMax_;
  uint32_t maxRecNo_ = 0;
};

// A value in the general number format (up to 15 significant digits) with
// decimal as the decimal separator.
std::string FormatExportNumber(double x, char decimal);
// The same text appended to out (whole numbers without the general
// formatter: the same digits).
void AppendExportNumber(std::string& out, double x, char decimal);
// A cross value as the text exports write it: numbers as above, dates as
// "YYYYMMDD", logicals "T" or "F", an empty value "".
std::string ExportCrossText(const CrossValue& value, char decimal);

// --------------------------------------------------------------- Names

// The next name stem + n (n = first, first + 1, ...) whose upper-case form
// is not in takenUpper; the stem is cut so that the name keeps within 10
// characters.
std::string NextFreeName(std::string_view stem, int first, const std::vector<std::string>& takenUpper);

// A keyword variable of a new host data file: its name and whether it holds
// integers ("I") or doubles ("B").
struct ExportVariable {
  std::string name;
  char type = 'B';
};
// The keyword variables of a new host data file. takenUpper: the names
// chosen before (CASENO and the cross variables), upper-case.
std::vector<ExportVariable> NewFileKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice,
                                                std::vector<std::string> takenUpper);
// The keyword variables when appending to a data file (names only); a
// field of the data file with one of these names is replaced.
std::vector<std::string> AppendKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice);
// The column names of the text, HTML and worksheet files: the prefix names,
// or the keywords themselves.
std::vector<std::string> TextFileKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice);

// ------------------------------------------------------------ ".STR" lines

// "Frequency of ", "Occurrence of " or "Percent of " + keyword.
std::string KeywordLabel(int typeOfData, std::string_view keyword);
// The ".STR" line of a cross variable in a new file: the first line after
// line 0 of dataStr that begins with name and a TAB, else the default line
// of the data type (without a label).
std::string CopyStrLine(const std::vector<std::string>& dataStr, std::string_view name, int typeOfData);
// The ".STR" of a new host data file.
std::vector<std::string> NewFileStrLines(const std::vector<std::string>& dataStr,
                                         const std::vector<std::string>& crossVariables,
                                         const std::vector<ExportVariable>& keywordVariables,
                                         std::span<const std::string> keywords, int typeOfData);
// The data file's ".STR" after an append (dataStr empty: none yet).
std::vector<std::string> AppendModeStrLines(std::vector<std::string> dataStr, const std::vector<std::string>& names,
                                            std::span<const std::string> keywords, int typeOfData);

// ------------------------------------------------------------ The grid

// The matrix as a grid: row 0 the headings, then one row per case; numbers
// with decimal as separator. Rows are expanded one at a time, so reading
// the grid row by row costs one pass (going back starts again).
class DataMatrixGrid : public GridSource {
 public:
  DataMatrixGrid(const DataMatrix& matrix, std::vector<std::string> headings, char decimal);
  int RowCount() const override { return static_cast<int>(matrix_.RowCount() + 1); }
  int ColCount() const override { return static_cast<int>(headings_.size()); }
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int) const override { return TextGridSource::kDefaultColumnWidth; }

 private:
  const DataMatrix& matrix_;
  std::vector<std::string> headings_;
  char decimal_;
  int crossCount_;
  // Rows are made in order: reading them so costs one pass.
  mutable std::optional<DataMatrix::RowReader> reader_;
  mutable int readerRow_ = 0;  // the grid row the reader gave last
  mutable std::vector<double> values_;
};

// The grid above written as a delimited file (as WriteGridDelimited writes
// it) straight from the matrix, a line per case: the many 0 of a sparse
// matrix are copied in runs instead of being formatted one by one.
void WriteMatrixDelimited(const DataMatrix& matrix, const std::vector<std::string>& headings, char delimiter,
                          char decimal, AtomicFileWriter& out);

// The message when a matrix does not fit a worksheet and goes to a
// tab-delimited file instead; nothing when it fits. rows includes the
// heading row.
std::optional<std::string> WorksheetFallbackMessage(size_t rows, size_t cols, const std::filesystem::path& tabName);

// ------------------------------------------------------------ The export

// What the export reads besides the dialog's choice.
struct DataExportInput {
  const CaseRecordStore* Store = nullptr;  // nothing: no per-case records
  std::vector<std::string> Keywords;       // the keyword list, in its order
  std::vector<std::string> CrossVariables; // command-line order
  std::vector<std::string> TextVariables;
  std::string WeightVariable;              // "" for none
  std::filesystem::path DataFileName;
  std::filesystem::path IndexFileName;
  TDM* DM = nullptr;                       // Table1: the open data file
  // Runs the case filter again once the data file is open again.
  std::function<void()> ApplyCategoryFilter;
};

// Writes the matrix to the new file chosen (entry = the save dialog's
// entry). True when the file was written; every failure is reported.
bool ExportToNewFile(const DataExportInput& input, const ExportChoice& choice, const std::filesystem::path& chosen,
                     int entry, UiServices& ui);
// Appends the keyword variables to the data file. True when written.
bool ExportAppend(const DataExportInput& input, const ExportChoice& choice, UiServices& ui);
// The export after the dialog was confirmed: asks for the new file or
// appends. True when something was written.
bool SaveDataMatrix(const DataExportInput& input, const ExportChoice& choice, UiServices& ui);

}  // namespace lexi
