#pragma once
// The one way into the host's data file. Our dBASE layer keeps neither the
// host's ".IDX" nor a structural ".CDX" in step with the records, so every
// write into the data file is checked by one guard first:
//   - a field that the open index reads (its key or its condition) is never
//     written, or the host would find the index stale;
//   - on a table whose header marks a structural ".CDX", only memo and blob
//     fields, and the fields the writer itself has just added, are written;
//   - the text, cross-tabulation and weight variables are never replaced by
//     computed variables (only the editors write a text variable).
// Writing happens with the data file reopened in write mode under its lock,
// keeping its order, filter and position.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DbfTable.h"

namespace lexi {

class TDM;
class RecordOrder;
class UiServices;

// What a write may touch.
struct DataFileWriteGuard {
  // Fields read by the open index's key or condition (upper-case).
  std::vector<std::string> IndexFields;
  std::filesystem::path IndexFile;  // shown in the message; may be empty
  bool StructuralIndex = false;
  // The text, cross-tabulation and weight variables (upper-case); kept only
  // for writers of computed variables.
  std::vector<std::string> Protected;
  // Fields the writer added itself (upper-case): always writable.
  std::vector<std::string> Added;

  // Why the field may not be written, or nothing when it may. memoOrBlob
  // tells whether the field holds a memo or a blob.
  std::optional<std::string> Refusal(std::string_view field, bool memoOrBlob = false) const;
  // The same for a field of table (looked up regardless of letter case).
  std::optional<std::string> Refusal(const DbfTable& table, std::string_view field) const;
};

// The guard of the data file table: the fields that the index file
// indexFile (when it exists) and the active order reads, the table's
// structural-index mark, and the protected variables. An index file that
// cannot be read protects every field: nothing is written.
DataFileWriteGuard MakeDataFileWriteGuard(const DbfTable& table, const std::filesystem::path& indexFile,
                                          const RecordOrder* activeOrder,
                                          const std::vector<std::string>& protectedVariables = {});

// The names of table's fields that the expression text mentions (letter
// case ignored; every word that names a field counts, so the answer errs on
// the side of caution).
std::vector<std::string> FieldsReadBy(std::string_view expression, const DbfTable& table);

// Reopens the data file (dm's Table1) in mode, keeping its active order, its
// filter and the current record. Throws DbfError, with the data file still
// open as before, when the file cannot be opened so (read-only, or held by
// another writer); TableCloseError, reopened, when the old handle's last
// changes could not be flushed.
void ReopenTable1(TDM& dm, DbfTable::Mode mode);

// Sets a field of the current record to the missing value of its type:
// MissingValue in a binary field, MissingInteger in an integer field, blank
// otherwise (a new binary field holds 0, which would read as a value).
void SetFieldMissing(DbfTable& table, int field);
// The same missing value written into f's bytes of a record (a filler's,
// platform/DbfTable.h).
void PutFieldMissing(char* record, const DbfField& f, int nullFlagsOffset);

// Every record of table whose number is not in kept gets the missing value
// in fields, and is posted. Progress goes to ui.
void SetMissingOutside(DbfTable& table, const std::vector<int>& fields, std::vector<uint32_t> kept, UiServices& ui);

// Whether value can be stored in the numeric field f as it is: the width
// with the field's own decimals for N and F, a whole number in range for I.
bool NumberFitsField(const DbfField& f, double value);

// The message for a data file that cannot be opened for writing.
std::string CannotWriteDataFileMessage(const std::filesystem::path& dataFile, const std::string& reason);

}  // namespace lexi
