/*
 * Builds record orders in memory and walks a table through them. Natural and Build fill an order
 * once by visiting every record. Custom starts empty and AddKey inserts records one at a time,
 * keeping a key list parallel to the record numbers. PositionOf maps a record number back to its
 * place through a lookup table that is rebuilt lazily. RecordCursor holds a shared order, an
 * optional filter and a position; since every step moves the table through GoTo, the cursor puts
 * the table back on its current record after walks that leave it elsewhere.
 */
#include "platform/RecordOrder.h"

#include <algorithm>
#include <numeric>

namespace lexi {

namespace order_impl {
void RequireLogical(const XbaseExpr& e) {
  if (!e.IsLogical())
    throw XbaseExprError("Invalid expression: the condition is not logical", e.Text(), 0, e.Text());
}
}  // namespace order_impl

RecordOrder RecordOrder::Natural(XbaseTable& table) {
  RecordOrder o;
  uint32_t n = table.RecordCount();
  o.records_.reserve(n);
  // Record numbers run from 1 to RecordCount.
  for (uint32_t r = 1; r <= n; ++r)
    if (!table.GoTo(r).Deleted()) o.records_.push_back(r);
  return o;
}

RecordOrder RecordOrder::Build(XbaseTable& table, std::string name, const XbaseExpr& key,
                               const std::optional<XbaseExpr>& condition, bool descending,
                               const XbaseContext* context) {
  if (condition) order_impl::RequireLogical(*condition);
  RecordOrder o;
  o.name_ = std::move(name);
  o.keyText_ = key.Text();
  o.conditionText_ = condition ? condition->Text() : std::string();
  o.descending_ = descending;
  uint32_t n = table.RecordCount();
  std::vector<uint32_t> recs;
  std::vector<XValue> keys;
  // Growing the key values one by one moved them over and over.
  recs.reserve(n);
  keys.reserve(n);
  for (uint32_t r = 1; r <= n; ++r) {
    const XbaseRecord& rec = table.GoTo(r);
    if (rec.Deleted()) continue;
    if (condition && !condition->Holds(rec, context)) continue;
    recs.push_back(r);
    keys.push_back(key.Evaluate(rec, context));
  }
  // Sorts indices, not the key values, and then maps them back to record numbers. Since recs
  // ascend, stable_sort keeps equal keys in record-number order in both directions. For example,
  // keys B, A, B on records 1, 2, 3 give 2, 1, 3 ascending and 1, 3, 2 descending.
  std::vector<uint32_t> idx(recs.size());
  std::iota(idx.begin(), idx.end(), 0u);
  std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
    int c = XbaseCompareKeys(keys[a], keys[b]);
    return descending ? c > 0 : c < 0;
  });
  o.records_.reserve(idx.size());
  for (uint32_t i : idx) o.records_.push_back(recs[i]);
  return o;
}

RecordOrder RecordOrder::Build(XbaseTable& table, std::string name, std::string_view keyText,
                               std::string_view conditionText, bool descending, const XbaseSettings& settings) {
  XbaseExpr key = XbaseExpr::Compile(keyText, table.FieldRecord(), settings);
  std::optional<XbaseExpr> condition;
  // A condition of only spaces and tabs counts as none. This overload passes no context, so the
  // key and condition are evaluated with a null context.
  if (conditionText.find_first_not_of(" \t") != std::string_view::npos)
    condition = XbaseExpr::Compile(conditionText, table.FieldRecord(), settings);
  return Build(table, std::move(name), key, condition, descending);
}

RecordOrder RecordOrder::Custom(std::string name, const XbaseExpr& key, const std::optional<XbaseExpr>& condition,
                                bool descending) {
  if (condition) order_impl::RequireLogical(*condition);
  RecordOrder o;
  o.name_ = std::move(name);
  o.keyText_ = key.Text();
  o.conditionText_ = condition ? condition->Text() : std::string();
  o.descending_ = descending;
  // A set key_ is what marks the order as custom, so AddKey accepts only orders made here.
  o.key_ = key;
  return o;
}

void RecordOrder::AddKey(const XbaseRecord& record, const XbaseContext* context) {
  if (!key_) throw std::logic_error("RecordOrder::AddKey on an order that is not custom");
  // A duplicate is found through PositionOf, which may first rebuild the position table.
  if (record.Deleted() || PositionOf(record.RecNo())) return;
  XValue k = key_->Evaluate(record, context);
  // After every record whose key sorts before or equal to k.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k, [&](const XValue& a, const XValue& b) {
    int c = XbaseCompareKeys(a, b);
    return descending_ ? c > 0 : c < 0;
  });
  size_t at = size_t(it - keys_.begin());
  keys_.insert(it, std::move(k));
  records_.insert(records_.begin() + std::ptrdiff_t(at), record.RecNo());
  // An append changes no other record's position, so only the new entry is recorded. For example,
  // with records_ [5, 2], adding 7 at the end sets positions_[7] to 3. An insert anywhere else
  // shifts later positions, so the whole table is marked stale.
  if (at + 1 == records_.size() && positionsValid_) {
    uint32_t r = record.RecNo();
    if (positions_.size() <= r) positions_.resize(size_t(r) + 1, 0);
    positions_[r] = uint32_t(at + 1);
  } else {
    positionsValid_ = false;
  }
}

// The table is sized by the largest record number. It stores position + 1, so that 0 means absent.
std::optional<size_t> RecordOrder::PositionOf(uint32_t recno) const {
  if (!positionsValid_) {
    uint32_t maxRec = records_.empty() ? 0 : *std::max_element(records_.begin(), records_.end());
    positions_.assign(size_t(maxRec) + 1, 0);
    for (size_t i = 0; i < records_.size(); ++i) positions_[records_[i]] = uint32_t(i + 1);
    positionsValid_ = true;
  }
  if (recno >= positions_.size() || positions_[recno] == 0) return std::nullopt;
  return size_t(positions_[recno] - 1);
}

// ---------------------------------------------------------------------------

RecordCursor::RecordCursor(XbaseTable& table, const XbaseContext* context) : table_(table) {
  // The context points back at this cursor, so ORDER() in a filter names whichever order is active
  // when the filter is evaluated.
  context_.base = context;
  context_.cursor = this;
}

void RecordCursor::SetOrder(std::shared_ptr<const RecordOrder> order) {
  order_ = std::move(order);
  // After a change of order the cursor sits at the end until First is called, and the kept count
  // is dropped.
  eof_ = true;
  current_ = nullptr;
  count_.reset();
}

const RecordOrder& RecordCursor::Order() const {
  // The natural order is built on first use and then kept.
  if (!order_) order_ = std::make_shared<const RecordOrder>(RecordOrder::Natural(table_));
  return *order_;
}

void RecordCursor::SetFilter(std::optional<XbaseExpr> filter) {
  if (filter) order_impl::RequireLogical(*filter);
  filter_ = std::move(filter);
  eof_ = true;
  current_ = nullptr;
  count_.reset();
}

void RecordCursor::SetFilter(std::string_view text, const XbaseSettings& settings) {
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    SetFilter(std::nullopt);
    return;
  }
  SetFilter(XbaseExpr::Compile(text, table_.FieldRecord(), settings));
}

bool RecordCursor::Passes(const XbaseRecord& record) const { return !filter_ || filter_->Holds(record, &context_); }

// Deleted records are skipped again here, because records may have been deleted after the order
// was built. When nothing matches, position_ becomes Size.
bool RecordCursor::SeekFrom(size_t position) {
  const RecordOrder& order = Order();
  for (size_t p = position; p < order.Size(); ++p) {
    const XbaseRecord& rec = table_.GoTo(order.At(p));
    if (rec.Deleted() || !Passes(rec)) continue;
    position_ = p;
    current_ = &rec;
    eof_ = false;
    return true;
  }
  eof_ = true;
  current_ = nullptr;
  position_ = order.Size();
  return false;
}

bool RecordCursor::First() { return SeekFrom(0); }

bool RecordCursor::Next() {
  if (eof_) return false;
  return SeekFrom(position_ + 1);
}

// A record that is absent from the order returns false without moving the table. A record that is
// present but fails the test has already moved the table, so the table is put back.
bool RecordCursor::GoTo(uint32_t recno) {
  std::optional<size_t> p = Order().PositionOf(recno);
  if (!p) return false;
  const XbaseRecord& rec = table_.GoTo(recno);
  if (rec.Deleted() || !Passes(rec)) {
    // Put the table back on the current record.
    if (!eof_) current_ = &table_.GoTo(Order().At(position_));
    return false;
  }
  position_ = *p;
  current_ = &rec;
  eof_ = false;
  return true;
}

uint32_t RecordCursor::RecNo() const { return eof_ ? 0 : Order().At(position_); }

uint32_t RecordCursor::KeyNo() const { return eof_ ? 0 : uint32_t(position_ + 1); }

const XbaseRecord& RecordCursor::Record() const {
  if (eof_ || !current_) throw std::logic_error("RecordCursor::Record at the end");
  return *current_;
}

// The kept count lasts until SetOrder, SetFilter or Refresh clears it.
size_t RecordCursor::Count() {
  if (count_) return *count_;
  const RecordOrder& order = Order();
  size_t n = 0;
  for (uint32_t r : order.Records()) {
    const XbaseRecord& rec = table_.GoTo(r);
    if (!rec.Deleted() && Passes(rec)) ++n;
  }
  // The walk moved the table: put it back on the current record.
  if (!eof_) current_ = &table_.GoTo(order.At(position_));
  count_ = n;
  return n;
}

}  // namespace lexi
