// Fuzz target: the xBase expression lexer, parser, type checker and
// evaluator on arbitrary text. Every input must either compile and evaluate
// or give an XbaseExprError; nothing may crash, overread or hang.
//
// libFuzzer run (outside CI), from the checkout, as two commands:
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I.
//     tests/fuzz/xbase_expr_fuzz.cpp platform/XbaseExpr.cpp platform/Cp1252.cpp
//     -o /tmp/xbase_expr_fuzzer
//   mkdir -p /tmp/xbase_corpus && /tmp/xbase_expr_fuzzer -max_total_time=180
//     -max_len=512 /tmp/xbase_corpus tests/fuzz/corpus/xbase_expr
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/XbaseExpr.h"
#include "tests/platform/xbase_fake_table.h"

namespace {

class FixedClock : public lexi::XbaseContext {
 public:
  lexi::XDate Today() const override { return lexi::XbaseDateFromYmd(2024, 3, 5); }
  int SecondsSinceMidnight() const override { return 45296; }
  std::string OrderName() const override { return "MAIN"; }
};

lexi::test::FakeTable& Table() {
  using lexi::XValue;
  using lexi::XFieldKind;
  static lexi::test::FakeTable t = [] {
    lexi::test::FakeTable table({{"NAME", XFieldKind::Character, 10},
                                 {"AGE", XFieldKind::Numeric, 3},
                                 {"SCORE", XFieldKind::Numeric, 8, 2},
                                 {"BORN", XFieldKind::Date, 8},
                                 {"ACTIVE", XFieldKind::Logical, 1},
                                 {"NOTES", XFieldKind::Memo, 10},
                                 {"PIC", XFieldKind::Blob, 10}});
    table.Add({XValue::Char("Smith     "), XValue::Num(42), XValue::Num(-3.25),
               XValue::Dat(lexi::XbaseDateFromYmd(1970, 5, 17)), XValue::Log(true),
               XValue::Char("cats and dogs\r\nline two"), XValue::Char("{\\rtf1 x}")});
    table.Add({XValue::Char("          "), XValue{}, XValue{}, XValue{}, XValue{}, XValue::Char(""),
               XValue::Char("")},
              true);
    return table;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto& table = Table();
  FixedClock clock;
  try {
    lexi::XbaseExpr e = lexi::XbaseExpr::Compile(text, table.FieldRecord());
    for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
      const auto& rec = table.GoTo(r);
      try {
        lexi::XValue v = e.Evaluate(rec, &clock);
        if (!v.IsNull() && v.type != e.Type()) __builtin_trap();  // the type checker lied
        if (e.IsLogical()) (void)lexi::XbaseExpr::And(e, e).Holds(rec, &clock);
      } catch (const lexi::XbaseExprError&) {
      }
    }
  } catch (const lexi::XbaseExprError&) {
  }
  return 0;
}
