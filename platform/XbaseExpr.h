#pragma once
// xBase expressions: conditions and keys over the fields of a dBASE record.
//
// An expression is compiled once against the fields of a table (lexer,
// parser and type checker) and then evaluated for each record through the
// XbaseRecord interface. Anything that cannot be read or evaluated is an
// XbaseExprError that carries the position and the text it stopped at;
// there is never a silent fallback.
//
// Dialect
// - Literals: numbers (12, 1.5, .5), strings in '...', "..." or [...],
//   logicals .T. .F. (also .Y. .N.), dates {MM/DD/YY}, {^YYYY-MM-DD}, {}.
// - Operators, loosest first: OR / .OR.; AND / .AND.; NOT / .NOT. / !;
//   comparisons = == <> # != < > <= >= and $ (contained in);
//   + -; * / %; ^ or ** ; unary + -.
//   "=" and the ordering comparisons on text follow SET EXACT OFF: the left
//   text is compared over the length of the right one, so NAME = "Sm" holds
//   for "Smith"; "==" compares the two texts exactly.
//   Text "+" joins; text "-" joins with the left text's trailing blanks moved
//   to the end. Date + number, date - number and date - date as in xBase.
// - Functions: see XbaseFunctions() for the list.
// - Field names match regardless of letter case. Memo and binary fields read
//   as text.
//
// Missing values. A blank numeric, date or logical field is missing (Null),
// never 0. Arithmetic and most functions on a missing value give missing;
// division by zero gives missing. A comparison with a missing operand is
// false, except that "=" and "==" hold when both sides are missing and "<>"
// is the negation of "=". AND, OR and NOT follow three-valued logic, and a
// condition that comes out missing does not hold. EMPTY() is true for
// missing values.
//
// Dates. CTOD() and DTOC() use the date format "MM/DD/YY". A two-digit year
// yy reads as the year of the century window that starts at
// XbaseSettings::centuryStart (default 1950): 50..99 are 1950..1999 and
// 00..49 are 2000..2049, so CTOD("12/31/99") is 31 December 1999 and
// CTOD("01/02/03") is 2 January 2003. A four-digit year is taken as written.
// An invalid date gives the empty date.
//
// Text is cp1252 bytes; UPPER() and LOWER() use the code page's own maps
// and text comparisons are by byte value.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XbaseValue.h"

namespace lexi {

// An expression that cannot be read, type-checked or evaluated.
class XbaseExprError : public std::runtime_error {
 public:
  XbaseExprError(std::string message, std::string expression, size_t position, std::string fragment);
  const std::string& message() const { return message_; }
  const std::string& expression() const { return expression_; }
  size_t position() const { return position_; }  // 0-based byte offset into expression()
  const std::string& fragment() const { return fragment_; }  // the text at that position

 private:
  std::string message_;
  std::string expression_;
  size_t position_;
  std::string fragment_;
};

struct XbaseSettings {
  int centuryStart = 1950;  // first year of the window for two-digit years
};

// What an expression may ask of its surroundings: the clock for DATE() and
// TIME(), and the name of the active order for ORDER().
class XbaseContext {
 public:
  virtual ~XbaseContext() = default;
  virtual XDate Today() const;          // default: the system's local date
  virtual int SecondsSinceMidnight() const;  // default: the system's local time
  virtual std::string OrderName() const { return {}; }
};

namespace xbase_detail {
struct Node;
}

class XbaseExpr {
 public:
  // Compiles text against the fields of fields (only its field look-ups are
  // used; it need not be positioned). Throws XbaseExprError.
  static XbaseExpr Compile(std::string_view text, const XbaseRecord& fields, const XbaseSettings& settings = {});

  // A condition that holds when both hold; the two compiled trees are joined
  // as they are, so neither text can change how the other is read.
  static XbaseExpr And(const XbaseExpr& a, const XbaseExpr& b);

  XValue::Type Type() const;
  bool IsLogical() const { return Type() == XValue::Type::Logical; }
  const std::string& Text() const { return text_; }

  // Evaluates on record. Throws XbaseExprError on a run-time error (for
  // example CHR(300) or a text that would grow beyond the limit).
  XValue Evaluate(const XbaseRecord& record, const XbaseContext* context = nullptr) const;
  // For a logical expression: true when it holds (missing does not hold).
  bool Holds(const XbaseRecord& record, const XbaseContext* context = nullptr) const;

 private:
  std::shared_ptr<const xbase_detail::Node> root_;
  XbaseSettings settings_;
  std::string text_;
};

// The names of the functions the evaluator knows, in alphabetical order.
const std::vector<std::string>& XbaseFunctions();

// The longest text an expression may build (SPACE, PADL, STR, joins ...).
inline constexpr size_t kXbaseMaxText = 65535;

// Dates as Julian day numbers (XDate), for the table layer and the tests.
// Returns the empty date for an invalid calendar date or a year outside
// 1..9999.
XDate XbaseDateFromYmd(int year, int month, int day);
void XbaseDateToYmd(XDate date, int& year, int& month, int& day);  // 0,0,0 for the empty date
// "YYYYMMDD" <-> date (8 blanks for the empty date).
XDate XbaseDateFromDtos(std::string_view text);
std::string XbaseDtos(XDate date);
// "MM/DD/YY" (two-digit year read with the century window) <-> date.
XDate XbaseCtod(std::string_view text, const XbaseSettings& settings = {});
std::string XbaseDtoc(XDate date);

// Orders two values of the same type: missing first, then by value (text by
// byte value, padded with blanks). Negative, 0 or positive.
int XbaseCompareKeys(const XValue& a, const XValue& b);

}  // namespace lexi
