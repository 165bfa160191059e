#pragma once
// Writing into the host's dBASE data file: adding empty fields for computed
// variables, and writing integers into fields of the current record.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lexi {

class DbfRecordFiller;
class DbfRewrite;
class DbfTable;
class UiServices;
struct DbfFieldSpec;

// Adds one empty field per name, all of type `fieldType` with the given
// width and decimals (a "B" field is 8 bytes and an "I" field 4, whatever
// the width). Names are cut to 10 characters. The table must be closed
// before and reopened after the call. The new file replaces the old one
// only when it is complete; the memo file is untouched; binary fields are
// zero-filled, the others blank. Progress goes to ui.ShowProgress (hidden
// again at the end). Throws DbfError, leaving the file unchanged, for an
// unsupported table version, a name the table already has, or any other
// failure; the caller shows the message.
void AppendDbfFields(const std::filesystem::path& dbfFileName, const std::vector<std::string>& names,
                     char fieldType, int decimals, int width, UiServices& ui);
// The same for fields of different kinds, added in one go: all or none.
void AppendDbfFields(const std::filesystem::path& dbfFileName, const std::vector<DbfFieldSpec>& fields,
                     UiServices& ui);

// The data file made anew with these fields added (names cut to 10
// characters) as one set with its memo file, whole or not at all
// (platform/DbfRewrite.h): the caller writes the values into the new table
// (no memo: the memo file is used as it is) and commits. The copying shows its progress (hidden again at the end).
// Throws DbfError, leaving everything unchanged.
// A filler writes the values while the table is made (DbfRewrite).
std::unique_ptr<DbfRewrite> RewriteDataFile(const std::filesystem::path& dbfFileName,
                                            const std::vector<DbfFieldSpec>& fields, UiServices& ui,
                                            DbfRecordFiller* filler = nullptr);

// Sets each named field of the table's current record to `value` and posts
// the record. A field that does not exist or cannot hold the value throws
// DbfError and leaves the record unchanged.
void WriteIntegerToFields(DbfTable& table, const std::vector<std::string>& fieldNames, int64_t value);

}  // namespace lexi

namespace lexi {

struct FieldSpec;
class TDM;

// Creates a table (replacing one of that name) with the fields of spec
// ("name,type,width,decimals;" per field, type a letter or a type name),
// opens it for writing and clears spec. Throws DbfError for a spec that
// cannot be read or a table that cannot be made.
std::unique_ptr<DbfTable> CreateTableFromSpec(FieldSpec& spec, const std::filesystem::path& fileName);

// Closes the data file's indexes: its records are read in their natural
// order again. Errors are ignored.
void CloseTableIndexes(TDM& dm);

}  // namespace lexi
