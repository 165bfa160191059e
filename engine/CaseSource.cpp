/*
 * Serves cases held in memory through the XbaseRecord interface. AddCase fixes each row to the
 * field count, First and Next move a row cursor, and the field accessors read the row under that
 * cursor. FieldValue turns numeric and logical text into values. FieldText sends numeric, logical
 * and date fields to the base record's formatting and returns the stored bytes for every other
 * kind.
 */
#include "engine/CaseSource.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace lexi {

void MemoryCaseSource::AddCase(std::vector<std::string> values) {
  // Short rows are padded with empty strings, which read as missing for numeric and logical
  // fields, and long rows are cut, so every field index stays in range for every row.
  values.resize(fields_.size());
  rows_.push_back(std::move(values));
}

bool MemoryCaseSource::First() {
  row_ = 0;
  return !rows_.empty();
}

bool MemoryCaseSource::Next() {
  // The cursor stops one past the last row, so repeated calls keep returning false, and FieldValue
  // there throws through at().
  if (row_ < rows_.size()) ++row_;
  return row_ < rows_.size();
}

std::optional<int> MemoryCaseSource::FieldIndex(std::string_view name) const {
  std::string up = cp1252::ToUpper(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (cp1252::ToUpper(fields_[i].name) == up) return static_cast<int>(i);
  return std::nullopt;
}

int MemoryCaseSource::FieldWidth(int field) const {
  // Starting at 1 gives an empty or all-blank column a width of 1; the result is capped at 65535.
  size_t width = 1;
  for (const auto& row : rows_) width = std::max(width, row[static_cast<size_t>(field)].size());
  return static_cast<int>(std::min<size_t>(width, 65535));
}

XValue MemoryCaseSource::FieldValue(int field) const {
  const std::string& s = rows_.at(row_).at(static_cast<size_t>(field));
  switch (fields_.at(static_cast<size_t>(field)).kind) {
    case XFieldKind::Numeric:
      if (s.empty()) return {};
      return XValue::Num(std::strtod(s.c_str(), nullptr));
    case XFieldKind::Logical:
      if (s.empty()) return {};
      // Only exactly "T" is true; any other non-empty text is false.
      return XValue::Log(s == "T");
    case XFieldKind::Date:
      return {};
    default:
      return XValue::Char(s);
  }
}

void MemoryCaseSource::FieldText(int field, std::string& out) const {
  switch (fields_.at(static_cast<size_t>(field)).kind) {
    case XFieldKind::Numeric:
    case XFieldKind::Logical:
    case XFieldKind::Date:
      XbaseRecord::FieldText(field, out);
      break;
    default:
      out.assign(rows_.at(row_).at(static_cast<size_t>(field)));
  }
}

}  // namespace lexi
