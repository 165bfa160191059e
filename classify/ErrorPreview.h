#pragma once
// The text of a wrongly classified document, for the error review: the
// record of the data file (its text variables) or, after a test on
// external data, the record's text field in the external table. The
// record is read through a handle of its own, so the position that the
// other windows read from stays where it is.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextFile.h"

namespace lexi {


struct ErrorPreviewSource {
  std::filesystem::path Table;          // the data file, or the external table
  std::vector<std::string> TextFields;  // the text variables, or the external text field
  // For an external table: how it was at the test. A table that has changed
  // since no longer holds the documents that were tested.
  std::optional<FileStamp> Stamp;
};

// One text shows as it is; several as "[" + name + "]", an empty line, the
// text and an empty line each.
std::string JoinCaseTexts(const std::vector<std::string>& names, const std::vector<std::string>& texts);

// The document of a record number (the error list's first field). Throws
// FileError naming the record when it cannot be read: no such record, a
// deleted record, a field or memo that cannot be read, a table that is
// gone or changed since the test.
std::string ErrorRecordText(const ErrorPreviewSource& source, const std::string& recordNumber);

}  // namespace lexi
