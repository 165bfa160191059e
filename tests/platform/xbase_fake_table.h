/*
 * Serves a fixed set of fields and a growing list of rows to code that reads through the
 * XbaseTable and XbaseRecord interfaces, acting as both at once. GoTo moves a 1-based cursor and
 * returns the object itself as the record, and the field reads then come from the row under that
 * cursor. Rows are added with Add and may be flagged deleted later, and gotoCalls counts cursor
 * moves so a test can check how often records were visited.
 */
#pragma once
// A small in-memory table for the expression and order tests: fields with
// kinds, rows of values (Null for blank numbers, dates and logicals) and
// deleted flags.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/RecordOrder.h"

namespace lexi::test {

struct FakeField {
  std::string name;
  XFieldKind kind;
  int width = 10;
  int decimals = 0;
};

class FakeTable : public XbaseTable, public XbaseRecord {
 public:
  explicit FakeTable(std::vector<FakeField> fields) : fields_(std::move(fields)) {}

  void Add(std::vector<XValue> row, bool deleted = false) {
    // A row must hold exactly one value per field, so FieldValue can index any row by field
    // position.
    if (row.size() != fields_.size()) throw std::logic_error("row size");
    rows_.push_back(std::move(row));
    deleted_.push_back(deleted);
  }
  // recno is 1-based as in GoTo; for 0 the unsigned recno - 1 wraps to a huge index, which at()
  // rejects.
  void SetDeleted(uint32_t recno, bool d) { deleted_.at(recno - 1) = d; }

  // XbaseTable
  uint32_t RecordCount() const override { return uint32_t(rows_.size()); }
  const XbaseRecord& GoTo(uint32_t recno) override {
    // Rejects 0 and numbers past the last row before the cursor moves, so current_ keeps its last
    // valid value.
    if (recno < 1 || recno > rows_.size()) throw std::out_of_range("recno");
    current_ = recno;
    ++gotoCalls;
    return *this;
  }
  const XbaseRecord& FieldRecord() const override { return *this; }

  // XbaseRecord
  std::optional<int> FieldIndex(std::string_view name) const override {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (cp1252::ToUpper(fields_[i].name) == cp1252::ToUpper(name)) return int(i);
    return std::nullopt;
  }
  XFieldKind FieldKind(int f) const override { return fields_.at(size_t(f)).kind; }
  int FieldWidth(int f) const override { return fields_.at(size_t(f)).width; }
  int FieldDecimals(int f) const override { return fields_.at(size_t(f)).decimals; }
  // Reads the row under current_, which starts at 1; with no rows added, at() throws.
  XValue FieldValue(int f) const override { return rows_.at(current_ - 1).at(size_t(f)); }
  uint32_t RecNo() const override { return current_; }
  bool Deleted() const override { return deleted_.at(current_ - 1); }

  // Public, so a test can read or set the cursor directly; setting it this way leaves gotoCalls
  // unchanged.
  uint32_t current_ = 1;
  long gotoCalls = 0;

 private:
  std::vector<FakeField> fields_;
  std::vector<std::vector<XValue>> rows_;
  std::vector<bool> deleted_;
};

}  // namespace lexi::test
