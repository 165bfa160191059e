/*
 * Builds the keyword-by-case matrix of a count from a CaseRecordStore and turns it into export
 * text, variable names, ".STR" lines, a grid and a delimited file. Build records each case's index
 * and record number, and optionally each column's largest value, without keeping any values.
 * Values are remade row by row by a RowReader, which runs CaseCells over one case's keyword rows
 * using scratch buffers. DataMatrixGrid and WriteMatrixDelimited read rows in matrix order, so row
 * r of rows_ must be the r-th case the reader's cursor yields. The matrix keeps a pointer to the
 * store, and readers keep a reference to the matrix, so each must outlive what uses it.
 */
#include "analysis/DataExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "analysis/GridSaving.h"
#include "engine/DataFileWrite.h"
#include "engine/DataModule.h"
#include "engine/HostDataFile.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "engine/UiServices.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dataexport_impl {

std::string Upper(std::string_view s) { return cp1252::ToUpper(s); }

// takenUpper must already be upper-case, because only name is upper-cased before the comparison.
bool Taken(const std::vector<std::string>& takenUpper, std::string_view name) {
  return std::find(takenUpper.begin(), takenUpper.end(), Upper(name)) != takenUpper.end();
}

}  // namespace dataexport_impl

using namespace std::string_literals;

bool AppendToAllowed(const std::filesystem::path& dataFileName) {
  // The temporary name is looked for anywhere in the upper-cased path, so a folder of that name
  // also refuses the append.
  return cp1252::ToUpper(dataFileName.string()).find(kTempDataFileName) == std::string::npos;
}

// ------------------------------------------------------------- The matrix

DataMatrix DataMatrix::Build(const CaseRecordStore& store, std::span<const std::string> keywords, int typeOfData,
                             bool columnMaxima) {
  DataMatrix m;
  m.store_ = &store;
  m.typeOfData_ = typeOfData;
  // The size of columnMax_ is what KeywordCount reports, and the 0 start means a column without
  // values reports 0.
  m.columnMax_.assign(keywords.size(), 0.0);
  std::unordered_map<std::string_view, int> position;
  // emplace keeps the first position of a repeated keyword, so a later duplicate column never
  // receives values.
  for (size_t k = 0; k < keywords.size(); ++k) position.emplace(keywords[k], static_cast<int>(k));
  m.columnOf_ = store.KeywordPositions([&](std::string_view word) {
    auto it = position.find(word);
    return it == position.end() ? -1 : it->second;
  });
  m.rows_.reserve(store.CaseCount());
  // Without maxima the case order comes from CasesByRecordNumber and no keyword rows are read, so
  // every ColumnMax stays 0.
  if (!columnMaxima) {
    for (uint32_t caseIndex : store.CasesByRecordNumber()) {
      const uint32_t recNo = store.RecordNumber(caseIndex);
      m.maxRecNo_ = std::max(m.maxRecNo_, recNo);
      m.rows_.push_back({caseIndex, recNo});
    }
    return m;
  }
  // dense and seen are scratch per column; CaseCells needs them all 0 on entry and leaves them so.
  std::vector<double> dense(keywords.size(), 0.0);
  std::vector<uint8_t> seen(keywords.size(), 0);
  std::vector<Cell> cells;
  CaseRecordStore::CaseCursor cursor(store, CaseRecordStore::CaseOrder::RecordNumber);
  uint32_t caseIndex = 0;
  std::span<const KeywordRow> rows;
  // This cursor uses the same record-number order that each RowReader uses later, which keeps
  // rows_ and reader rows aligned.
  while (cursor.Next(caseIndex, rows)) {
    m.CaseCells(caseIndex, rows, dense, seen, cells);
    for (const auto& [col, v] : cells) m.columnMax_[col] = std::max(m.columnMax_[col], v);
    const uint32_t recNo = store.RecordNumber(caseIndex);
    m.maxRecNo_ = std::max(m.maxRecNo_, recNo);
    m.rows_.push_back({caseIndex, recNo});
  }
  return m;
}

void DataMatrix::CaseCells(uint32_t caseIndex, std::span<const KeywordRow> rows, std::vector<double>& dense,
                           std::vector<uint8_t>& seen, std::vector<Cell>& cells) const {
  cells.clear();
  for (const KeywordRow& r : rows) {
    // Keyword ids past the end of columnOf_ count as not exported, like a -1 entry.
    const int32_t col = r.keyword < columnOf_.size() ? columnOf_[r.keyword] : -1;
    if (col < 0) continue;
    // A column gets one cell per case, on its first row, however many rows the keyword has.
    if (!seen[static_cast<size_t>(col)]) {
      seen[static_cast<size_t>(col)] = 1;
      cells.emplace_back(static_cast<uint32_t>(col), 0.0);
    }
    double& v = dense[static_cast<size_t>(col)];
    // With occurrence, rows of frequency 2 and 3 give 1; otherwise they sum to 5.
    if (typeOfData_ == kExportOccurrence)
      v = 1;
    else
      v += r.frequency;
  }
  // Cells are sorted by column, which is the ascending order that WriteMatrixDelimited's zero runs
  // depend on.
  std::sort(cells.begin(), cells.end());
  const double total = store_->WordTotal(caseIndex);
  // Each touched column is read and then reset, restoring the all-zero state of dense and seen for
  // the next case.
  for (auto& [col, value] : cells) {
    double v = dense[col];
    dense[col] = 0.0;
    seen[col] = 0;
    // Example: 5 occurrences in a case of 200 words give 2.5; a case with no word total gives 0.
    if (typeOfData_ == kExportPercent) v = total > 0 ? v / total * 100.0 : 0.0;
    value = v;
  }
}

// The cursor starts at the first case, so the first Next gives matrix row 0.
DataMatrix::RowReader::RowReader(const DataMatrix& matrix)
    : m_(matrix),
      cursor_(*matrix.store_, CaseRecordStore::CaseOrder::RecordNumber),
      dense_(matrix.KeywordCount(), 0.0),
      seen_(matrix.KeywordCount(), 0) {}

std::span<const DataMatrix::Cell> DataMatrix::RowReader::Next() {
  uint32_t caseIndex = 0;
  std::span<const KeywordRow> rows;
  // Next may be called at most RowCount times per reader.
  if (!cursor_.Next(caseIndex, rows)) throw std::logic_error("DataMatrix::RowReader: read past the last row");
  m_.CaseCells(caseIndex, rows, dense_, seen_, cells_);
  // The span points into cells_ and is overwritten by the next call.
  return cells_;
}

void AppendExportNumber(std::string& out, double x, char decimal) {
  // Below 10^15 a whole number has at most 15 digits, which the general
  // format writes as they are.
  if (std::fabs(x) < 1e15 && x == std::nearbyint(x)) {
    // The integer path also covers -0.0, which prints as "0", and it never contains a decimal
    // point to replace.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(x)).ptr;
    out.append(digits, end);
    return;
  }
  const size_t at = out.size();
  out += FormatGeneral(x);
  // Replacing only from at onward leaves the text already in out untouched, such as earlier
  // delimiters.
  if (decimal != '.') std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '.', decimal);
}

std::string FormatExportNumber(double x, char decimal) {
  std::string s;
  AppendExportNumber(s, x, decimal);
  return s;
}

std::string ExportCrossText(const CrossValue& value, char decimal) {
  return value.kind == CrossValue::Kind::Number ? FormatExportNumber(value.number, decimal) : value.Text();
}

// --------------------------------------------------------------- Names

std::string NextFreeName(std::string_view stem, int first, const std::vector<std::string>& takenUpper) {
  // The loop ends only when a free name is found; a negative first starts at 0.
  for (int n = std::max(first, 0);; ++n) {
    const std::string number = std::to_string(n);
    // The stem keeps 10 minus the digit count: "WORD" with 12 gives "WORD12", and an 11-letter
    // stem with 5 keeps 9 letters.
    const size_t keep = std::min(stem.size(), number.size() >= 10 ? 0 : 10 - number.size());
    std::string name = std::string(stem.substr(0, keep)) + number;
    if (!dataexport_impl::Taken(takenUpper, name)) return name;
  }
}

std::vector<ExportVariable> NewFileKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice,
                                                std::vector<std::string> takenUpper) {
  std::vector<ExportVariable> vars;
  vars.reserve(keywords.size());
  for (size_t k = 0; k < keywords.size(); ++k) {
    ExportVariable v;
    std::string name = keywords[k];
    // The prefix name is used when UsePrefix is set or MakeFieldName returns false, numbered by
    // keyword position k + 1.
    const bool valid = !choice.UsePrefix && MakeFieldName(name);
    if (!valid) {
      v.name = NextFreeName(choice.VarPrefix, static_cast<int>(k + 1), takenUpper);
    } else if (!dataexport_impl::Taken(takenUpper, name)) {
      v.name = name;
    } else {
      // A valid name that is already taken keeps its first 8 characters plus a number from 1, and
      // only this branch sets the type: 'B' for percent, else 'I'.
      v.name = NextFreeName(std::string_view(name).substr(0, 8), 1, takenUpper);
      v.type = choice.TypeOfData == kExportPercent ? 'B' : 'I';
    }
    // Each chosen name joins takenUpper, so later keywords cannot take it again.
    takenUpper.push_back(cp1252::ToUpper(v.name));
    vars.push_back(std::move(v));
  }
  return vars;
}

std::vector<std::string> AppendKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice) {
  // Only names chosen for earlier keywords count here; a data file field with the same name is
  // later replaced, not avoided.
  std::vector<std::string> chosenUpper;  // names given to earlier keywords
  std::vector<std::string> names;
  for (size_t k = 0; k < keywords.size(); ++k) {
    std::string name = keywords[k];
    const bool valid = !choice.UsePrefix && MakeFieldName(name);
    // An invalid name, or one clashing with an earlier keyword, falls back to the prefix name
    // numbered k + 1.
    if (!valid || dataexport_impl::Taken(chosenUpper, name))
      name = NextFreeName(choice.VarPrefix, static_cast<int>(k + 1), chosenUpper);
    chosenUpper.push_back(cp1252::ToUpper(name));
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> TextFileKeywordNames(std::span<const std::string> keywords, const ExportChoice& choice) {
  std::vector<std::string> names;
  for (size_t k = 0; k < keywords.size(); ++k)
    names.push_back(choice.UsePrefix ? choice.VarPrefix + std::to_string(k + 1) : keywords[k]);
  return names;
}

// ------------------------------------------------------------ ".STR" lines

std::string KeywordLabel(int typeOfData, std::string_view keyword) {
  static const char* kLabels[] = {"Frequency of ", "Occurrence of ", "Percent of "};
  // The clamp gives out-of-range types the nearest label, so 5 yields "Percent of ".
  return kLabels[std::clamp(typeOfData, 0, 2)] + std::string(keyword);
}

namespace dataexport_impl {
std::string DefaultStrLine(std::string_view name, std::string_view label, int typeOfData, bool appendTabs) {
  return typeOfData == kExportPercent ? StrPercentLine(name, label, appendTabs) : StrCountLine(name, label, appendTabs);
}
// The first line after line 0 that begins with name and a TAB.
int FindStrLine(const std::vector<std::string>& lines, std::string_view name) {
  // The TAB in head keeps "WORD1" from matching a line for "WORD12".
  const std::string head = std::string(name) + "\t";
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].compare(0, head.size(), head) == 0) return static_cast<int>(i);
  return -1;
}
}  // namespace dataexport_impl

std::string CopyStrLine(const std::vector<std::string>& dataStr, std::string_view name, int typeOfData) {
  int i = dataexport_impl::FindStrLine(dataStr, name);
  // A line found in the data file's ".STR" is copied whole, label included.
  if (i >= 0) return dataStr[static_cast<size_t>(i)];
  return dataexport_impl::DefaultStrLine(name, "", typeOfData, false);
}

std::vector<std::string> NewFileStrLines(const std::vector<std::string>& dataStr,
                                         const std::vector<std::string>& crossVariables,
                                         const std::vector<ExportVariable>& keywordVariables,
                                         std::span<const std::string> keywords, int typeOfData) {
  // Lines follow the header, then cross variables, then keyword variables; keywords must have an
  // entry for each keyword variable.
  std::vector<std::string> lines{std::string(StrFileHeader)};
  for (const std::string& v : crossVariables) lines.push_back(CopyStrLine(dataStr, v, typeOfData));
  for (size_t k = 0; k < keywordVariables.size(); ++k)
    lines.push_back(dataexport_impl::DefaultStrLine(keywordVariables[k].name, KeywordLabel(typeOfData, keywords[k]),
                                                    typeOfData, false));
  return lines;
}

std::vector<std::string> AppendModeStrLines(std::vector<std::string> dataStr, const std::vector<std::string>& names,
                                            std::span<const std::string> keywords, int typeOfData) {
  if (dataStr.empty()) dataStr.emplace_back(StrFileHeader);
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string label = KeywordLabel(typeOfData, keywords[k]);
    int i = dataexport_impl::FindStrLine(dataStr, names[k]);
    if (i >= 0) {
      std::string& line = dataStr[static_cast<size_t>(i)];
      // A found line begins with name and a TAB, so rfind always finds a TAB; the text up to the
      // last TAB stays and the new label replaces what followed.
      line = line.substr(0, line.rfind('\t') + 1) + label + "\t\t\t\t";
    } else {
      // A keyword without a line gets a default line with its label and trailing TABs.
      dataStr.push_back(dataexport_impl::DefaultStrLine(names[k], label, typeOfData, true));
    }
  }
  return dataStr;
}

// ------------------------------------------------------------ The grid

DataMatrixGrid::DataMatrixGrid(const DataMatrix& matrix, std::vector<std::string> headings, char decimal)
    : matrix_(matrix),
      headings_(std::move(headings)),
      decimal_(decimal),
      crossCount_(static_cast<int>(headings_.size() - 1 - matrix.KeywordCount())) {}

std::string DataMatrixGrid::CellText(int row, int col) const {
  // headings must hold "CASENO", the cross variables and then one name per keyword, since
  // crossCount_ is derived from its size.
  if (row == 0) return headings_[static_cast<size_t>(col)];
  const size_t r = static_cast<size_t>(row - 1);
  if (col == 0) return std::to_string(matrix_.RecordNumber(r));
  if (col <= crossCount_) return ExportCrossText(matrix_.Store().CaseCrossValue(matrix_.CaseIndex(r), col - 1), decimal_);
  // Grid row r is matrix row r - 1, so reaching grid row r takes r calls of Next; from readerRow_
  // 3, row 5 takes two more.
  if (readerRow_ != row) {
    // Going back, or first use, starts a new reader at row 0, so asking for row 2 after row 5
    // reads two rows again.
    if (!reader_ || row < readerRow_) {
      reader_.emplace(matrix_);
      readerRow_ = 0;
    }
    std::span<const DataMatrix::Cell> cells;
    for (; readerRow_ < row; ++readerRow_) cells = reader_->Next();
    values_.assign(matrix_.KeywordCount(), 0.0);
    // Columns the reader left out are 0 in values_.
    for (const auto& [k, v] : cells) values_[k] = v;
  }
  // Example: with 2 cross columns, grid column 3 is keyword 0.
  return FormatExportNumber(values_[static_cast<size_t>(col - 1 - crossCount_)], decimal_);
}

void WriteMatrixDelimited(const DataMatrix& m, const std::vector<std::string>& headings, char delimiter, char decimal,
                          AtomicFileWriter& out) {
  const size_t crossCount = headings.size() - 1 - m.KeywordCount();
  std::string line;
  for (size_t c = 0; c < headings.size(); ++c) {
    if (c > 0) line += delimiter;
    AppendDelimitedCell(line, headings[c], delimiter);
  }
  line += "\r\n";
  out.Write(line);
  // Every 0 of a row is the same cell: a run of g of them is the first g
  // cells of a row of zeros.
  std::string zero(1, delimiter);
  AppendDelimitedCell(zero, FormatExportNumber(0.0, decimal), delimiter);
  std::string zeros;
  for (size_t k = 0; k < m.KeywordCount(); ++k) zeros += zero;
  std::string cell;
  DataMatrix::RowReader reader(m);
  for (size_t r = 0; r < m.RowCount(); ++r) {
    line.clear();
    // Record numbers are whole, so the decimal separator never applies to them.
    AppendExportNumber(line, m.RecordNumber(r), '.');
    for (size_t c = 0; c < crossCount; ++c) {
      line += delimiter;
      AppendDelimitedCell(line, ExportCrossText(m.Store().CaseCrossValue(m.CaseIndex(r), static_cast<int>(c)), decimal),
                          delimiter);
    }
    size_t next = 0;  // the first keyword column not yet written
    // Each keyword appears once and in ascending order, so k - next never goes negative.
    for (const auto& [k, v] : reader.Next()) {
      line.append(zeros, 0, (k - next) * zero.size());
      line += delimiter;
      cell.clear();
      AppendExportNumber(cell, v, decimal);
      AppendDelimitedCell(line, cell, delimiter);
      next = k + 1;
    }
    // The columns after the last counted keyword are filled with zero cells.
    line.append(zeros, 0, (m.KeywordCount() - next) * zero.size());
    line += "\r\n";
    out.Write(line);
  }
}

std::optional<std::string> WorksheetFallbackMessage(size_t rows, size_t cols, const std::filesystem::path& tabName) {
  std::string what;
  // Columns are checked before rows, so a matrix too large both ways reports columns.
  if (cols > static_cast<size_t>(kWorksheetMaxCols))
    what = "Too many columns for Excel files!";
  else if (rows > static_cast<size_t>(kWorksheetMaxRows))
    what = "Too many rows for Excel files!";
  else
    return std::nullopt;
  return what + "\r\nSaved in Tab delimited format under " + tabName.string();
}

}  // namespace lexi
