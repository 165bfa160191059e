/*
 * Builds the checks that every write into the host's data file passes through, and the helpers for
 * those writes. MakeDataFileWriteGuard collects upper-case field names from the index file's key
 * and condition, from the active order, and from the protected variables, and it records the
 * table's structural-index mark. Refusal then tests a field against those lists, in a fixed order.
 * ReopenTable1 swaps the data file handle while carrying over its order, filter and record.
 * SetMissingOutside, SetFieldMissing and PutFieldMissing write the missing marker that fits each
 * field type, and NumberFitsField tests whether a number fits a field before it is stored.
 */
#include "engine/DataFileWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "engine/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/IdxHeader.h"
#include "platform/RecordOrder.h"

namespace lexi {

namespace datafilewrite_impl {

bool Contains(const std::vector<std::string>& names, const std::string& upper) {
  return std::find(names.begin(), names.end(), upper) != names.end();
}

void AddUnique(std::vector<std::string>& names, std::string upper) {
  if (!Contains(names, upper)) names.push_back(std::move(upper));
}

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace datafilewrite_impl

namespace datafilewrite_impl {
// The number that stands for missing in a binary or integer field; other
// fields are left blank.
std::optional<double> MissingNumber(const DbfField& f) {
  // Binary fields get MissingValue and integer fields get MissingInteger. Every other type has no
  // numeric marker, so the callers store a null there.
  if (f.type == 'B') return MissingValue;
  if (f.type == 'I') return MissingInteger;
  return std::nullopt;
}
}  // namespace datafilewrite_impl

void SetFieldMissing(DbfTable& table, int field) {
  if (auto missing = datafilewrite_impl::MissingNumber(table.Field(field)))
    table.SetNumber(field, *missing);
  else
    table.SetNull(field);
}

void PutFieldMissing(char* record, const DbfField& f, int nullFlagsOffset) {
  if (auto missing = datafilewrite_impl::MissingNumber(f))
    DbfPutNumber(record, f, nullFlagsOffset, *missing);
  else
    DbfPutNull(record, f, nullFlagsOffset);
}

void SetMissingOutside(DbfTable& table, const std::vector<int>& fields, std::vector<uint32_t> kept, UiServices& ui) {
  // kept is a copy, so it can be sorted here. The sort lets the single index next move forward in
  // step with rec, and duplicates do no harm. Example: kept {5,2} becomes {2,5}, so records 2 and
  // 5 are skipped and every other record is set.
  std::sort(kept.begin(), kept.end());
  const uint32_t records = table.RecordCount();
  size_t next = 0;
  for (uint32_t rec = 1; rec <= records; ++rec) {
    while (next < kept.size() && kept[next] < rec) ++next;
    if (next < kept.size() && kept[next] == rec) continue;
    table.Go(rec);
    for (int f : fields) SetFieldMissing(table, f);
    table.Post();
    // Progress is reported on every tenth record. records is at least rec here, so the division
    // never divides by zero.
    if (rec % 10 == 0) {
      ui.ShowProgress(100.0 * rec / records);
      ui.ProcessEvents();
    }
  }
}

bool NumberFitsField(const DbfField& f, double value) {
  if (std::isnan(value)) return false;
  switch (f.type) {
    case 'B': return f.width == 8;
    // Only whole numbers in the signed 32-bit range fit. For example, 3.5 and 2147483648 are both
    // refused.
    case 'I': return value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0;
    case 'N':
    case 'F': {
      if (!std::isfinite(value)) return false;
      char buf[400];
      // The value is formatted with the field's own decimals, and the text length n is then
      // compared with the width.
      const int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, value);
      if (n < 0) return false;
      std::string_view text(buf, static_cast<size_t>(n));
      // A negative zero is stored without its sign.
      if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
      return text.size() <= static_cast<size_t>(f.width);
    }
    default: return false;
  }
}

std::vector<std::string> FieldsReadBy(std::string_view expression, const DbfTable& table) {
  std::vector<std::string> found;
  size_t i = 0;
  // Each maximal run of letters, digits and underscores is checked against every field name. This
  // includes words inside string literals or function names, so "UPPER(NAME)" reports NAME when
  // such a field exists.
  while (i < expression.size()) {
    if (!datafilewrite_impl::IsWordChar(expression[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < expression.size() && datafilewrite_impl::IsWordChar(expression[i])) ++i;
    const std::string word = cp1252::ToUpper(expression.substr(start, i - start));
    for (const DbfField& f : table.Fields())
      if (cp1252::ToUpper(f.name) == word) datafilewrite_impl::AddUnique(found, word);
  }
  return found;
}

std::optional<std::string> DataFileWriteGuard::Refusal(std::string_view field, bool memoOrBlob) const {
  const std::string up = cp1252::ToUpper(field);
  const std::string name(field);
  // The checks run in the order protected, index, then structural index. The first one that
  // matches supplies the message.
  if (datafilewrite_impl::Contains(Protected, up))
    return "The variable " + name + " is a text, cross-tabulation or weight variable and cannot be replaced.";
  if (datafilewrite_impl::Contains(IndexFields, up)) {
    std::string index = IndexFile.empty() ? std::string("the open index") : "the index " + IndexFile.filename().string();
    return "The variable " + name + " cannot be written: " + index +
           " reads it, and this program does not update index files.";
  }
  // Under a structural index, a field passes only when it is a memo or blob field, or when it
  // appears in Added.
  if (StructuralIndex && !memoOrBlob && !datafilewrite_impl::Contains(Added, up))
    return "The variable " + name +
           " cannot be written: the data file has a structural index (.CDX) that this program does not "
           "update. Only new variables, memo and binary fields are written in such a file; please choose "
           "new variable names.";
  return std::nullopt;
}

std::optional<std::string> DataFileWriteGuard::Refusal(const DbfTable& table, std::string_view field) const {
  const std::string up = cp1252::ToUpper(field);
  // The field is looked up in the table to get its own spelling for the message and its class. A
  // name the table lacks is checked as a field that is not a memo.
  for (int i = 0; i < table.FieldCount(); ++i) {
    if (cp1252::ToUpper(table.Field(i).name) != up) continue;
    const DbfFieldClass k = table.FieldClass(i);
    return Refusal(table.Field(i).name, k == DbfFieldClass::Memo || k == DbfFieldClass::Blob);
  }
  return Refusal(field, false);
}

DataFileWriteGuard MakeDataFileWriteGuard(const DbfTable& table, const std::filesystem::path& indexFile,
                                          const RecordOrder* activeOrder,
                                          const std::vector<std::string>& protectedVariables) {
  DataFileWriteGuard g;
  g.StructuralIndex = table.HasStructuralIndex();
  g.IndexFile = indexFile;
  auto addFields = [&](std::string_view text) {
    for (std::string& f : FieldsReadBy(text, table)) datafilewrite_impl::AddUnique(g.IndexFields, std::move(f));
  };
  std::error_code ec;
  // Because the error_code overload is used, a failed existence check counts as no index file
  // instead of throwing.
  if (!indexFile.empty() && std::filesystem::exists(indexFile, ec)) {
    try {
      // When ReadIdxHeader throws IdxError, the handler puts every field of the table into
      // IndexFields.
      IdxHeader h = ReadIdxHeader(indexFile);
      addFields(h.keyExpression);
      addFields(h.forExpression);
    } catch (const IdxError&) {
      // Unknown expressions: no field may be written.
      for (const DbfField& f : table.Fields()) datafilewrite_impl::AddUnique(g.IndexFields, cp1252::ToUpper(f.name));
    }
  }
  if (activeOrder) {
    addFields(activeOrder->KeyText());
    addFields(activeOrder->ConditionText());
  }
  for (const std::string& v : protectedVariables) datafilewrite_impl::AddUnique(g.Protected, cp1252::ToUpper(v));
  return g;
}

void ReopenTable1(TDM& dm, DbfTable::Mode mode) {
  RecordCursor& old = dm.Table1Cursor();
  const std::filesystem::path path = dm.Table1().Path();
  // Open the new handle before the old one goes, so a refusal leaves the
  // data file open as it was. A second write-mode handle of the same
  // process is refused by the lock, so the old one is read-only here or
  // the mode does not change.
  auto order = std::make_shared<const RecordOrder>(old.Order());
  // The order, filter and record number must be copied before OpenTable1, because OpenTable1
  // destroys the old cursor and leaves old dangling.
  std::optional<XbaseExpr> filter;
  if (old.Filter()) filter = *old.Filter();
  // A record number of 0 stands for end of file. In that case, or when GoTo returns false, the new
  // cursor starts at its first record.
  const uint32_t recno = old.Eof() ? 0 : old.RecNo();
  // A failure to close the old handle comes after the new one is open: the
  // order, filter and position are set on it all the same.
  std::optional<TableCloseError> closeFailure;
  // Only TableCloseError is caught here. A DbfError from the open itself propagates before the
  // cursor is touched.
  try {
    dm.OpenTable1(path, mode);
  } catch (const TableCloseError& e) {
    closeFailure = e;
  }
  RecordCursor& c = dm.Table1Cursor();
  c.SetOrder(order);
  c.SetFilter(std::move(filter));
  if (recno == 0 || !c.GoTo(recno)) c.First();
  // The close failure is rethrown only after the new cursor has its order, filter and position.
  if (closeFailure) throw *closeFailure;
}

std::string CannotWriteDataFileMessage(const std::filesystem::path& dataFile, const std::string& reason) {
  return "The data file " + dataFile.string() + " cannot be written: " + reason + "\r\nNothing was changed.";
}

}  // namespace lexi
