#pragma once
// The text editor's writes of a text variable into the host's data file:
// through the data file's one guard (engine/DataFileWrite.h), with the file
// reopened for writing while a session of writes lasts, and back to read
// mode afterwards. A write that fails leaves the record as it was and says
// why; nothing is ever reported as written that was not.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DataFileWrite.h"
#include "platform/TextFile.h"

namespace lexi {

class TDM;

class TextCaseWriter {
 public:
  // indexFile: the host's index that the guard protects (may be empty).
  TextCaseWriter(TDM& dm, std::filesystem::path indexFile);
  ~TextCaseWriter();
  TextCaseWriter(const TextCaseWriter&) = delete;
  TextCaseWriter& operator=(const TextCaseWriter&) = delete;

  // Writes text (cp1252, CR LF line ends; the RTF bytes of a rich-text
  // field) into field of record recno, the
  // data file reopened for writing on the first write. Returns the message
  // of a refused or failed write, or nothing when written.
  std::optional<std::string> Write(uint32_t recno, std::string_view field, std::string_view text);
  // Sets field of record recno through set (given the table, positioned and
  // writable, and the field's index), behind the same guard, and posts it.
  // A DbfError of set is returned as the message, the record left as it was.
  std::optional<std::string> Apply(uint32_t recno, std::string_view field,
                                   const std::function<void(DbfTable&, int)>& set);
  // Back to read mode (also done by the destructor); a failure to reopen is
  // returned.
  std::optional<std::string> Finish();

 private:
  // Reopens the data file for writing on the first write of a session.
  std::optional<std::string> Begin();

  TDM& dm_;
  std::filesystem::path indexFile_;
  bool writing_ = false;
  DataFileWriteGuard guard_;
};

}  // namespace lexi
