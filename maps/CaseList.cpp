/*
 * Turns the case names a case dendrogram writes back into record numbers, and lists those records
 * as text. CaseRecordOfName reads the number after a name's last "#", and ParseCaseSelection
 * applies it to each ";"-separated name of a selection. CaseListLines then resolves the describing
 * and text variables to field indexes, positions the table on each record in turn and writes a
 * header line of value labels followed by the texts. CaseListFields offers the fields a header may
 * use, and RecordValueText and RecordValueLabel turn one field of the positioned record into text
 * or its label.
 */
#include "maps/CaseList.h"

#include <algorithm>
#include <stdexcept>

#include "engine/CaseRecords.h"
#include "engine/CaseText.h"
#include "engine/HostVariables.h"
#include "platform/DbfTable.h"

namespace lexi {

std::optional<uint32_t> CaseRecordOfName(std::string_view name, uint32_t recordCount) {
  // With no "#" at all the name names no record.
  const size_t hash = name.rfind('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view digits = name.substr(hash + 1);
  // Spaces around the number are not part of it.
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // Ten digits are at most 9,999,999,999, which fits in uint64_t, so the loop cannot overflow; the
  // range check below then keeps the final cast to uint32_t exact.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  // Record numbers count from 1: "x #0" gives nothing, and so does "x #8" when recordCount is 7.
  if (n < 1 || n > recordCount) return std::nullopt;
  return static_cast<uint32_t>(n);
}

std::vector<uint32_t> ParseCaseSelection(std::string_view selection, uint32_t recordCount) {
  std::vector<uint32_t> cases;
  size_t from = 0;
  while (from < selection.size()) {
    size_t end = selection.find(';', from);
    if (end == std::string_view::npos) end = selection.size();
    // An empty piece, such as the one before a leading ";" or between ";;", is passed over; ";a
    // #4;;b #9;" with recordCount 10 gives 4 then 9.
    if (end > from) {
      if (auto rec = CaseRecordOfName(selection.substr(from, end - from), recordCount)) cases.push_back(*rec);
    }
    // When end is the selection's size, from passes it and the loop ends.
    from = end + 1;
  }
  return cases;
}

std::vector<std::string> CaseListFields(const DbfTable& table) {
  std::vector<std::string> fields;
  for (int f = 0; f < table.FieldCount(); ++f) {
    const DbfFieldClass c = table.FieldClass(f);
    if (c != DbfFieldClass::Memo && c != DbfFieldClass::Blob) fields.push_back(table.Field(f).name);
  }
  return fields;
}

std::string RecordValueText(const XbaseRecord& record, int field) {
  return CrossValue::FromXValue(record.FieldValue(field)).Text();
}

std::string RecordValueLabel(const XbaseRecord& record, int field, std::string_view fieldName,
                             const VariableInfoList* variables) {
  const std::string value = RecordValueText(record, field);
  return variables ? variables->ValueLabelText(value, fieldName) : value;
}

std::vector<std::string> CaseListLines(const CaseListInput& in, const std::vector<uint32_t>& cases) {
  if (!in.table) throw std::logic_error("No data file is open");
  const XbaseRecord& fields = in.table->FieldRecord();
  // Every variable is resolved before any record is visited, so an unknown name throws before a
  // single line is built.
  auto indexOf = [&](const std::string& name) {
    const std::optional<int> f = fields.FieldIndex(name);
    if (!f) throw std::runtime_error("Field not found: " + name);
    return *f;
  };
  std::vector<int> checked, texts;
  for (const std::string& name : in.checked) checked.push_back(indexOf(name));
  for (const std::string& name : in.textVariables) texts.push_back(indexOf(name));

  std::vector<std::string> lines;
  for (uint32_t rec : cases) {
    const XbaseRecord& record = in.table->GoTo(rec);
    // The header uses each variable's name as given in the list, followed by its value label for
    // this record.
    std::string header = "[CASE NO: " + std::to_string(rec);
    for (size_t k = 0; k < checked.size(); ++k)
      header += "   " + in.checked[k] + ": " + RecordValueLabel(record, checked[k], in.checked[k], in.variables);
    lines.push_back(header + "]");
    // The empty lines after the header and after each text separate the entries.
    lines.emplace_back();
    for (int field : texts) {
      lines.push_back(GetCaseText(record, field, CodeFilterOptions{}, nullptr));
      lines.emplace_back();
    }
  }
  return lines;
}

}  // namespace lexi
