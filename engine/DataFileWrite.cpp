#include "engine/DataFileWrite.h"

#include <algorithm>

#include "engine/DataModule.h"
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

std::vector<std::string> FieldsReadBy(std::string_view expression, const DbfTable& table) {
  std::vector<std::string> found;
  size_t i = 0;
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
  if (datafilewrite_impl::Contains(Protected, up))
    return "The variable " + name + " is a text, cross-tabulation or weight variable and cannot be replaced.";
  if (datafilewrite_impl::Contains(IndexFields, up)) {
    std::string index = IndexFile.empty() ? std::string("the open index") : "the index " + IndexFile.filename().string();
    return "The variable " + name + " cannot be written: " + index +
           " reads it, and this program does not update index files.";
  }
  if (StructuralIndex && !memoOrBlob && !datafilewrite_impl::Contains(Added, up))
    return "The variable " + name +
           " cannot be written: the data file has a structural index (.CDX) that this program does not "
           "update. Only new variables, memo and binary fields are written in such a file; please choose "
           "new variable names.";
  return std::nullopt;
}

std::optional<std::string> DataFileWriteGuard::Refusal(const DbfTable& table, std::string_view field) const {
  const std::string up = cp1252::ToUpper(field);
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
  if (!indexFile.empty() && std::filesystem::exists(indexFile, ec)) {
    try {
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
  std::optional<XbaseExpr> filter;
  if (old.Filter()) filter = *old.Filter();
  const uint32_t recno = old.Eof() ? 0 : old.RecNo();
  dm.OpenTable1(path, mode);
  RecordCursor& c = dm.Table1Cursor();
  c.SetOrder(order);
  c.SetFilter(std::move(filter));
  if (recno == 0 || !c.GoTo(recno)) c.First();
}

std::string CannotWriteDataFileMessage(const std::filesystem::path& dataFile, const std::string& reason) {
  return "The data file " + dataFile.string() + " cannot be written: " + reason + "\r\nNothing was changed.";
}

}  // namespace lexi
