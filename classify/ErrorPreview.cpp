/*
 * Builds the text of one record of a dBASE table for the error review. ErrorRecordText parses the
 * record number from the error list, refuses a table whose stamp has changed, reads the record
 * through its own DbfTable handle, and joins the named text fields with JoinCaseTexts. Every
 * failure comes out as a FileError that names the record.
 */
#include "classify/ErrorPreview.h"

#include <charconv>
#include <exception>

#include "engine/CaseText.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"

namespace lexi {

std::string JoinCaseTexts(const std::vector<std::string>& names, const std::vector<std::string>& texts) {
  // A single text is returned as it is, without a name header. Pairs are formed only up to the
  // shorter of the two lists.
  if (texts.size() == 1) return texts.front();
  std::string joined;
  for (size_t i = 0; i < texts.size() && i < names.size(); ++i)
    joined += "[" + names[i] + "]\r\n\r\n" + texts[i] + "\r\n\r\n";
  return joined;
}

std::string ErrorRecordText(const ErrorPreviewSource& source, const std::string& recordNumber) {
  const std::string what = "Record " + recordNumber + " of " + source.Table.filename().string();
  const auto fail = [&](const std::string& why) { return FileError(what + " cannot be shown: " + why); };
  uint32_t recno = 0;
  const auto [end, ec] = std::from_chars(recordNumber.data(), recordNumber.data() + recordNumber.size(), recno);
  // from_chars must use up the whole string and give a non-zero value, so "12a", "0" and "" are
  // all refused.
  if (ec != std::errc() || end != recordNumber.data() + recordNumber.size() || recno == 0)
    throw fail("it is not a record number.");
  try {
    // The stamp is compared before the table is opened. Without a stamp, as for the data file, no
    // check is made.
    if (source.Stamp && StampOf(source.Table) != source.Stamp)
      throw fail("the table has changed since the test.");
    const std::unique_ptr<DbfTable> table = DbfTable::Open(source.Table);
    if (recno > table->RecordCount()) throw fail("the table has " + std::to_string(table->RecordCount()) + " records.");
    const XbaseRecord& record = table->GoTo(recno);
    if (record.Deleted()) throw fail("the record is deleted.");
    std::vector<std::string> texts;
    for (const std::string& field : source.TextFields) {
      if (!record.FieldIndex(field)) throw fail("the table has no field " + field + ".");
      texts.push_back(GetCaseText(record, field, CodeFilterOptions{}, nullptr));
    }
    return JoinCaseTexts(source.TextFields, texts);
  } catch (const FileError&) {
    throw;
  } catch (const std::exception& e) {
    throw fail(e.what());
  }
}

}  // namespace lexi
