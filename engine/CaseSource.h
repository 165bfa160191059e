#pragma once
// Where the cases of a run come from. The host's data file is one source;
// tests and benchmarks feed cases from memory without a data file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XbaseValue.h"

namespace lexi {

// The cases in the order a run reads them; Current() is the positioned case.
class CaseSource {
 public:
  virtual ~CaseSource() = default;
  virtual uint32_t CaseCount() const = 0;
  // Positions on the first case; false when there is none.
  virtual bool First() = 0;
  // Positions on the next case; false after the last.
  virtual bool Next() = 0;
  virtual const XbaseRecord& Current() const = 0;
};

// Cases held in memory: named fields of given kinds, one row of values per
// case. Character, memo and blob values are their bytes; a numeric value is
// its text ("" for missing); a logical value is "T" or "F" ("" for missing).
class MemoryCaseSource : public CaseSource, private XbaseRecord {
 public:
  struct Field {
    std::string name;
    XFieldKind kind = XFieldKind::Character;
  };
  explicit MemoryCaseSource(std::vector<Field> fields) : fields_(std::move(fields)) {}
  void AddCase(std::vector<std::string> values);

  uint32_t CaseCount() const override { return static_cast<uint32_t>(rows_.size()); }
  bool First() override;
  bool Next() override;
  const XbaseRecord& Current() const override { return *this; }

 private:
  std::optional<int> FieldIndex(std::string_view name) const override;
  XFieldKind FieldKind(int field) const override { return fields_.at(static_cast<size_t>(field)).kind; }
  int FieldWidth(int field) const override;
  int FieldDecimals(int) const override { return 0; }
  XValue FieldValue(int field) const override;
  void FieldText(int field, std::string& out) const override;
  uint32_t RecNo() const override { return row_ + 1; }
  bool Deleted() const override { return false; }

  std::vector<Field> fields_;
  std::vector<std::vector<std::string>> rows_;
  uint32_t row_ = 0;
};

}  // namespace lexi
