#pragma once
// Record orders and filters held in memory over a table.
//
// An order is the list of record numbers in key order. Deleted records never
// enter an order (the data file's deleted records are hidden). A cursor walks
// an order, optionally through a filter expression, and answers the record
// number, the key number (the position in the order) and the counts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XbaseExpr.h"
#include "platform/XbaseValue.h"

namespace lexi {

// The table as orders and cursors see it. The dBASE table layer implements it.
class XbaseTable {
 public:
  virtual ~XbaseTable() = default;
  // The number of physical records, deleted ones included.
  virtual uint32_t RecordCount() const = 0;
  // Positions on record recno (1..RecordCount()) and returns it; the
  // reference stays valid until the next GoTo.
  virtual const XbaseRecord& GoTo(uint32_t recno) = 0;
  // The field look-ups (names, kinds) for compiling expressions; need not be
  // positioned on a record.
  virtual const XbaseRecord& FieldRecord() const = 0;
};

class RecordOrder {
 public:
  // Every record that is not deleted, by record number; no name, no key.
  static RecordOrder Natural(XbaseTable& table);

  // The records for which condition holds (every record without a
  // condition), ordered by the value of key: ascending or descending, and
  // records with equal keys stay in record-number order. Missing keys come
  // first in ascending order. Throws XbaseExprError when the condition is
  // not logical or a key or condition cannot be evaluated.
  static RecordOrder Build(XbaseTable& table, std::string name, const XbaseExpr& key,
                           const std::optional<XbaseExpr>& condition, bool descending = false,
                           const XbaseContext* context = nullptr);
  // The same from texts; an empty condition text means none.
  static RecordOrder Build(XbaseTable& table, std::string name, std::string_view keyText,
                           std::string_view conditionText, bool descending = false,
                           const XbaseSettings& settings = {});

  // A custom order: empty at first; AddKey puts records into it one by one.
  // The condition is kept for the caller to read and is not applied by
  // AddKey (the caller tests it before adding).
  static RecordOrder Custom(std::string name, const XbaseExpr& key, const std::optional<XbaseExpr>& condition,
                            bool descending = false);
  // Adds record at the place of its key (after the records with an equal
  // key). A record already in the order, or a deleted one, is not added.
  void AddKey(const XbaseRecord& record, const XbaseContext* context = nullptr);

  const std::string& Name() const { return name_; }
  // The texts of the key and condition expressions ("" for none).
  const std::string& KeyText() const { return keyText_; }
  const std::string& ConditionText() const { return conditionText_; }
  bool Descending() const { return descending_; }

  size_t Size() const { return records_.size(); }
  uint32_t At(size_t position) const { return records_.at(position); }  // 0-based
  const std::vector<uint32_t>& Records() const { return records_; }
  // The 0-based position of recno in the order, if it is there.
  std::optional<size_t> PositionOf(uint32_t recno) const;

 private:
  RecordOrder() = default;
  std::string name_;
  std::string keyText_;
  std::string conditionText_;
  bool descending_ = false;
  std::optional<XbaseExpr> key_;  // custom orders only
  std::vector<uint32_t> records_;
  std::vector<XValue> keys_;  // custom orders only, parallel to records_
  mutable std::vector<uint32_t> positions_;  // recno -> position + 1, built on demand
  mutable bool positionsValid_ = false;
};

// Walks a table in an order, through an optional filter.
class RecordCursor {
 public:
  // Natural order, no filter. context (optional) gives DATE() and TIME() to
  // the filter; ORDER() gives the active order's name.
  explicit RecordCursor(XbaseTable& table, const XbaseContext* context = nullptr);

  // The active order; nothing means the natural order.
  void SetOrder(std::shared_ptr<const RecordOrder> order);
  const RecordOrder& Order() const;
  // A filter on top of the order. Throws XbaseExprError when it is not
  // logical. Nothing removes the filter.
  void SetFilter(std::optional<XbaseExpr> filter);
  void SetFilter(std::string_view text, const XbaseSettings& settings = {});  // "" removes it
  bool HasFilter() const { return filter_.has_value(); }
  const XbaseExpr* Filter() const { return filter_ ? &*filter_ : nullptr; }

  // Navigation. First and Next return false at the end (Eof() then holds).
  // A filter that cannot be evaluated throws XbaseExprError.
  bool First();
  bool Next();
  bool Eof() const { return eof_; }
  // Positions on recno when it is in the order and passes the filter;
  // otherwise returns false and stays where it was.
  bool GoTo(uint32_t recno);

  uint32_t RecNo() const;  // 0 at the end
  uint32_t KeyNo() const;  // 1-based position in the order; 0 at the end
  const XbaseRecord& Record() const;  // the current record; not at the end

  size_t OrderCount() const { return Order().Size(); }  // keys in the order
  size_t Count();  // records of the order, not deleted, that pass the filter (walked once, then kept)
  uint32_t TableCount() const { return table_.RecordCount(); }  // physical records
  // Forgets the counted filter result, after the table's records changed.
  void Refresh() { count_.reset(); }

 private:
  class OrderContext : public XbaseContext {
   public:
    const XbaseContext* base = nullptr;
    const RecordCursor* cursor = nullptr;
    XDate Today() const override { return base ? base->Today() : XbaseContext::Today(); }
    int SecondsSinceMidnight() const override {
      return base ? base->SecondsSinceMidnight() : XbaseContext::SecondsSinceMidnight();
    }
    std::string OrderName() const override { return cursor->Order().Name(); }
  };

  bool Passes(const XbaseRecord& record) const;
  bool SeekFrom(size_t position);

  XbaseTable& table_;
  OrderContext context_;
  mutable std::shared_ptr<const RecordOrder> order_;
  std::optional<XbaseExpr> filter_;
  size_t position_ = 0;
  bool eof_ = true;
  const XbaseRecord* current_ = nullptr;
  std::optional<size_t> count_;
};

}  // namespace lexi
