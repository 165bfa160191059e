#pragma once
// The case list of a case cluster without the window: the record numbers
// named in a cluster's search words, the variables that can describe a
// case, and the listing of the cases (a header with the chosen variables'
// value labels, then the texts of the text variables).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class DbfTable;
class VariableInfoList;
class XbaseRecord;
class XbaseTable;

// The record number of a case name as the case dendrogram writes it (a
// label, then "#" and the record number): the digits after the last "#",
// when they are all digits and name a record of 1..recordCount. A label
// that itself holds "#" ("Room #3 #12") still gives its own number (12).
std::optional<uint32_t> CaseRecordOfName(std::string_view name, uint32_t recordCount);

// The record numbers of a selection ";" + name + ";" per case, in its
// order. A name that gives no valid record number is skipped.
std::vector<uint32_t> ParseCaseSelection(std::string_view selection, uint32_t recordCount);

// The fields that can describe a case, in field order: every field that
// is neither a memo nor a blob.
std::vector<std::string> CaseListFields(const DbfTable& table);

// A field of the positioned record as text for `ValueLabelText`: numbers
// in the general number format, characters without trailing blanks, a
// date as "YYYYMMDD", a logical "T" or "F", a blank value "".
std::string RecordValueText(const XbaseRecord& record, int field);
// The value's label text: its label, "Missing" for a missing-value code,
// else the value itself (a blank value gives "").
std::string RecordValueLabel(const XbaseRecord& record, int field, std::string_view fieldName,
                             const VariableInfoList* variables);

// What the listing reads.
struct CaseListInput {
  XbaseTable* table = nullptr;  // the data file
  const VariableInfoList* variables = nullptr;
  std::vector<std::string> checked;        // the describing variables, in list order
  std::vector<std::string> textVariables;  // the command line's text variables
};

// The listing, one line per entry: for each case "[CASE NO: n" + for each
// checked variable "   " + name + ": " + its value label + "]", an empty
// line, then for each text variable its text (the field's own plain text)
// and an empty line. A text may hold line breaks of its own. Throws when a
// record or field cannot be read.
std::vector<std::string> CaseListLines(const CaseListInput& in, const std::vector<uint32_t>& cases);

}  // namespace lexi
