/*
 * Writes text, or values a caller sets, into fields of the data module's Table1, opening a write
 * session on the first write. Begin reopens the table in write mode and builds a write guard over
 * it, the index file and the cursor's order. Write and Apply each check that the field exists and
 * that the guard does not refuse it, go to the record, set the field and Post. On a DbfError they
 * Cancel the edit and return a message. Finish, also run by the destructor, ends the session by
 * reopening the table for reading, and writing_ lets later writes reuse an open session.
 */
#include "mainwin/TextCaseWriter.h"

#include "engine/DataModule.h"
#include "platform/DbfTable.h"

namespace lexi {

TextCaseWriter::TextCaseWriter(TDM& dm, std::filesystem::path indexFile)
    : dm_(dm), indexFile_(std::move(indexFile)) {}

// Any failure message from Finish is dropped here; call Finish directly to see it.
TextCaseWriter::~TextCaseWriter() { Finish(); }

std::optional<std::string> TextCaseWriter::Begin() {
  // A session already open is reused, so only the first Write or Apply of a session reopens the
  // table.
  if (writing_) return std::nullopt;
  try {
    ReopenTable1(dm_, DbfTable::Mode::Write);
  } catch (const DbfError& e) {
    return CannotWriteDataFileMessage(dm_.Table1().Path(), e.what());
  }
  // writing_ is set only after the reopen succeeded, so a failed Begin is tried again by the next
  // write.
  writing_ = true;
  // The guard is rebuilt for each session, once the table is open for writing.
  guard_ = MakeDataFileWriteGuard(dm_.Table1(), indexFile_, &dm_.Table1Cursor().Order());
  return std::nullopt;
}

std::optional<std::string> TextCaseWriter::Write(uint32_t recno, std::string_view field, std::string_view text) {
  // Taken before Begin reopens the table, for the failure message below.
  const std::filesystem::path file = dm_.Table1().Path();
  if (std::optional<std::string> error = Begin()) return error;
  DbfTable& t = dm_.Table1();
  const std::optional<int> f = t.FieldIndex(field);
  if (!f) return "The data file has no variable " + std::string(field) + ".";
  if (const std::optional<std::string> refusal = guard_.Refusal(t, field)) return refusal;
  const DbfField& def = t.Field(*f);
  // A rich-text (blob) field is written as its memo bytes.
  const bool memo = t.FieldClass(*f) == DbfFieldClass::Memo || t.FieldClass(*f) == DbfFieldClass::Blob;
  if (!memo && t.FieldClass(*f) != DbfFieldClass::String)
    return "The variable " + std::string(field) + " does not hold text.";
  // Only plain string fields have a width limit; memo and blob text is not measured. E.g. 300
  // characters for a field of width 254 are refused before the record is touched.
  if (!memo && text.size() > static_cast<size_t>(def.width))
    return "The text of record #" + std::to_string(recno) + " is " + std::to_string(text.size()) +
           " characters long, but the variable " + std::string(field) + " holds at most " +
           std::to_string(def.width) + ". Shorten the text or press Cancel to drop the change.";
  try {
    t.Go(recno);
    if (memo)
      t.SetMemo(*f, text);
    else
      t.SetString(*f, text);
    t.Post();
  } catch (const DbfError& e) {
    t.Cancel();
    return "The text of record #" + std::to_string(recno) + " could not be written to the data file " +
           file.string() + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> TextCaseWriter::Apply(uint32_t recno, std::string_view field,
                                                 const std::function<void(DbfTable&, int)>& set) {
  if (std::optional<std::string> error = Begin()) return error;
  DbfTable& t = dm_.Table1();
  const std::optional<int> f = t.FieldIndex(field);
  if (!f) return "The data file has no variable " + std::string(field) + ".";
  if (const std::optional<std::string> refusal = guard_.Refusal(t, field)) return refusal;
  try {
    t.Go(recno);
    set(t, *f);
    t.Post();
  } catch (const DbfError& e) {
    t.Cancel();
    return "The variable " + std::string(field) + " of record #" + std::to_string(recno) +
           " could not be written to the data file " + t.Path().string() + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> TextCaseWriter::Finish() {
  if (!writing_) return std::nullopt;
  // Cleared before the reopen, so a failed reopen is not tried again by the destructor and the
  // next write starts a new session.
  writing_ = false;
  try {
    ReopenTable1(dm_, DbfTable::Mode::Read);
  } catch (const TableCloseError& e) {
    return "The changes to the data file " + dm_.Table1().Path().string() +
           " may not have reached the disk: " + e.what();
  } catch (const DbfError& e) {
    return "The data file " + dm_.Table1().Path().string() + " could not be opened again: " + e.what();
  }
  return std::nullopt;
}

}  // namespace lexi
