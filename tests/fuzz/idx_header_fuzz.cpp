// Fuzz target for the header of a host index file (".IDX", and the compact
// layout its ".CDX" tags share): any bytes give a header or an IdxError,
// never a read past the bytes; a header that parses has a key length in
// range and trimmed expressions, and the order it describes over a small
// table holds each visible record once or stops with an XbaseExprError.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh idx_header 600
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/IdxHeader.h"
#include "tests/platform/xbase_fake_table.h"

namespace idx_header_fuzz {

bool Trimmed(const std::string& s) { return s.empty() || (s.front() != ' ' && s.back() != ' '); }

void CheckOrder(const lexi::IdxHeader& header) {
  using lexi::XValue;
  lexi::test::FakeTable table(
      {{"NAME", lexi::XFieldKind::Character, 6}, {"AGE", lexi::XFieldKind::Numeric, 3}});
  table.Add({XValue::Char("bob"), XValue::Num(40)});
  table.Add({XValue::Char("Al"), XValue::Num(25)});
  table.Add({XValue::Char("cy"), XValue{}}, true);
  try {
    const lexi::RecordOrder order = lexi::OrderFromIdx(table, header, "FUZZ");
    // Record 3 is deleted: at most records 1 and 2, each once.
    if (order.Size() > 2) std::abort();
    for (size_t i = 0; i < order.Size(); ++i)
      if (order.At(i) < 1 || order.At(i) > 2 || (i == 1 && order.At(0) == order.At(1))) std::abort();
  } catch (const lexi::XbaseExprError&) {
  }
}

}  // namespace idx_header_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lexi::IdxHeader header;
  try {
    header = lexi::ParseIdxHeader(bytes);
  } catch (const lexi::IdxError&) {
    return 0;
  }
  if (header.keyLength == 0 || header.keyExpression.empty()) std::abort();
  if (!idx_header_fuzz::Trimmed(header.keyExpression) || !idx_header_fuzz::Trimmed(header.forExpression))
    std::abort();
  idx_header_fuzz::CheckOrder(header);
  return 0;
}
