// Evaluating a filter condition with "$", UPPER and AND over 1,000,000
// records of an in-memory table, raw and through a cursor with the filter on
// top of an order. Target: under 1 s.
//   build/release/bench/xbase_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/RecordOrder.h"

namespace {

using namespace lexi;

// MemoryTable is both the table and its only record object: GoTo just moves cur_ and returns
// *this, so every record reference handed out reads whichever record was visited last.
class MemoryTable : public XbaseTable, public XbaseRecord {
 public:
  // Builds n records. The name cycles through six people, gets the suffix i % 997 and is padded to
  // 24. The city changes every 7 records across five cities and is padded to 12. The age is 18
  // plus (i * 7919) % 70, so it runs from 18 to 87. For example, i = 0 gives "Anna Smith 0",
  // Paris, 18.
  explicit MemoryTable(uint32_t n) {
    const char* names[] = {"Anna Smith", "bob jones", "Carla Diaz", "dan Brown", "Eve Annandale", "frank Miller"};
    const char* cities[] = {"Paris", "Boston", "Lyon", "Austin", "Nantes"};
    for (uint32_t i = 0; i < n; ++i) {
      std::string name = std::string(names[i % 6]) + " " + std::to_string(i % 997);
      name.resize(24, ' ');
      std::string city = cities[(i / 7) % 5];
      city.resize(12, ' ');
      name_.push_back(std::move(name));
      city_.push_back(std::move(city));
      age_.push_back(double(18 + (i * 7919u) % 70));
    }
  }
  uint32_t RecordCount() const override { return uint32_t(age_.size()); }
  const XbaseRecord& GoTo(uint32_t recno) override {
    // Record numbers are 1-based, as in the loops below that run r from 1 to n, so recno 1 is
    // vector slot 0.
    cur_ = recno - 1;
    return *this;
  }
  const XbaseRecord& FieldRecord() const override { return *this; }
  // Field lookup ignores letter case through cp1252 upper case. Indices 0, 1 and 2 are the ones
  // FieldKind, FieldWidth and FieldValue switch on.
  std::optional<int> FieldIndex(std::string_view name) const override {
    std::string n = cp1252::ToUpper(name);
    if (n == "NAME") return 0;
    if (n == "CITY") return 1;
    if (n == "AGE") return 2;
    return std::nullopt;
  }
  XFieldKind FieldKind(int f) const override { return f == 2 ? XFieldKind::Numeric : XFieldKind::Character; }
  // These widths match the padding the constructor applies: 24 for NAME and 12 for CITY.
  int FieldWidth(int f) const override { return f == 0 ? 24 : f == 1 ? 12 : 3; }
  int FieldDecimals(int) const override { return 0; }
  XValue FieldValue(int f) const override {
    if (f == 0) return XValue::Char(name_[cur_]);
    if (f == 1) return XValue::Char(city_[cur_]);
    return XValue::Num(age_[cur_]);
  }
  uint32_t RecNo() const override { return cur_ + 1; }
  bool Deleted() const override { return false; }

 private:
  std::vector<std::string> name_, city_;
  std::vector<double> age_;
  uint32_t cur_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  const uint32_t n = 1000000;
  MemoryTable table(n);
  const char* condition = "'ANN' $ UPPER(NAME) AND AGE > 30 .AND. 'on' $ CITY";

  auto t0 = std::chrono::steady_clock::now();
  // The expression is compiled once against the field record, and the raw timing includes that
  // compile as well as the million evaluations.
  XbaseExpr e = XbaseExpr::Compile(condition, table.FieldRecord());
  size_t hits = 0;
  for (uint32_t r = 1; r <= n; ++r)
    if (e.Holds(table.GoTo(r))) ++hits;
  double raw = Seconds(t0);

  auto t1 = std::chrono::steady_clock::now();
  RecordCursor cursor(table);
  // The natural order visits the same records as the raw loop, so the filtered walk must count the
  // same hits.
  cursor.SetOrder(std::make_shared<RecordOrder>(RecordOrder::Natural(table)));
  cursor.SetFilter(condition);
  size_t walked = 0;
  for (bool ok = cursor.First(); ok; ok = cursor.Next()) ++walked;
  double viaCursor = Seconds(t1);

  std::printf("condition: %s\n", condition);
  std::printf("records: %u, passing: %zu (cursor %zu)\n", n, hits, walked);
  std::printf("compile + evaluate per record: %.3f s\n", raw);
  std::printf("cursor walk with the filter on the natural order: %.3f s\n", viaCursor);
  // The exit status is nonzero when the two counts differ or the raw pass takes 1 s or more, so
  // the run doubles as a pass/fail check.
  return hits == walked && raw < 1.0 ? 0 : 1;
}
