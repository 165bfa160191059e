/*
 * Compiles xBase-style expressions into typed trees and evaluates them against one record at a
 * time. Lexer turns the text into tokens, and Parser builds a tree of shared const Nodes by
 * recursive descent, checking every operand type and the nesting depth as each node is built.
 * Evaluator walks the tree for a record; most operators pass a missing (Null) value through.
 * XbaseExpr owns the text and root, and And joins two compiled logical expressions while each part
 * keeps its own text for error positions. Date helpers convert between Julian day numbers,
 * year/month/day and the DTOS and DTOC text forms.
 */
#include "platform/XbaseExpr.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/Cp1252.h"

namespace lexi {

// ---------------------------------------------------------------------------
// Errors, context

namespace xbase_impl {
// Positions are reported counting from 1, so position 0 prints as "position 1"; an empty fragment
// adds no quoted part.
std::string ErrorText(const std::string& message, const std::string& expression, size_t position,
                      const std::string& fragment) {
  std::string s = message + " at position " + std::to_string(position + 1);
  if (!fragment.empty()) s += " (\"" + fragment + "\")";
  s += " in: " + expression;
  return s;
}
}  // namespace xbase_impl

XbaseExprError::XbaseExprError(std::string message, std::string expression, size_t position, std::string fragment)
    : std::runtime_error(xbase_impl::ErrorText(message, expression, position, fragment)),
      message_(std::move(message)),
      expression_(std::move(expression)),
      position_(position),
      fragment_(std::move(fragment)) {}

// localtime_r counts the year from 1900 and the month from 0, hence the two offsets.
XDate XbaseContext::Today() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return XbaseDateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// For 13:05:07 this gives 13*3600 + 5*60 + 7 = 47107.
int XbaseContext::SecondsSinceMidnight() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// ---------------------------------------------------------------------------
// Dates

namespace xbase_impl {
constexpr int32_t kMinJulian = 1721426;  // 1 January 1
constexpr int32_t kMaxJulian = 5373484;  // 31 December 9999

// 2000 is a leap year (divisible by 400), 1900 is not (divisible by 100 but not by 400), and 2024
// is.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12; XbaseDateFromYmd checks the month before it calls this.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace xbase_impl

// Any out-of-range part gives the default XDate, which callers test with empty(). Worked example
// for year 2000, month 3, day 1: a=0, y=6800, m=0, so 1 + 0 + 2482000 + 1700 - 68 + 17 - 32045 =
// 2451605.
XDate XbaseDateFromYmd(int year, int month, int day) {
  using namespace xbase_impl;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
  // a is 1 for January and February and 0 otherwise, so those two months count as months 10 and 11
  // of the previous year, and the leap day falls at the end of the shifted year.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return XDate{day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045};
}

// Inverse of XbaseDateFromYmd. Any number outside kMinJulian to kMaxJulian gives 0/0/0, and
// callers test year 0 to print blank text.
void XbaseDateToYmd(XDate date, int& year, int& month, int& day) {
  using namespace xbase_impl;
  if (date.julian < kMinJulian || date.julian > kMaxJulian) {
    year = month = day = 0;
    return;
  }
  // Done in 64-bit steps; a=2451605+32044 for the example above works back to day 1, month 3, year
  // 2000.
  int64_t a = int64_t(date.julian) + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  day = int(e - (153 * m + 2) / 5 + 1);
  month = int(m + 3 - 12 * (m / 10));
  year = int(100 * b + d - 4800 + m / 10);
}

namespace xbase_impl {
// Empty text is not all digits, so an empty date part is rejected.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// No overflow check; the callers here pass at most four digits, and "0229" gives 229.
int ToInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}
// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
// The value of an optional sign, digits and a "." (checked by the caller),
// whatever the C locale's decimal point. Without an exponent only a long
// whole part is out of range (infinity); a long fraction reads as 0.
double ReadDecimal(std::string_view s) {
  // The sign is removed before from_chars, which does not accept a leading "+", and is applied
  // again at the end.
  bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  double v = 0;
  // from_chars leaves v unchanged when out of range, so v stays 0 unless the part before the "."
  // has a non-zero digit; four hundred nines read as infinity, while "0." followed by four hundred
  // zeros and a 1 reads as 0.
  if (std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc::result_out_of_range &&
      s.substr(0, s.find('.')).find_first_not_of('0') != std::string_view::npos)
    v = std::numeric_limits<double>::infinity();
  return negative ? -v : v;
}
// Only the last two digits are kept: 2024 gives "24" and 7 gives "07".
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}
}  // namespace xbase_impl

// Text that is not exactly eight digits after trimming gives the empty date; "20000301" splits
// into 2000, 03, 01.
XDate XbaseDateFromDtos(std::string_view text) {
  using namespace xbase_impl;
  text = TrimBlanks(text);
  if (text.size() != 8 || !AllDigits(text)) return {};
  return XbaseDateFromYmd(ToInt(text.substr(0, 4)), ToInt(text.substr(4, 2)), ToInt(text.substr(6, 2)));
}

std::string XbaseDtos(XDate date) {
  using namespace xbase_impl;
  int y, m, d;
  XbaseDateToYmd(date, y, m, d);
  // Outside the valid range the result is eight spaces; otherwise zero-padded, so year 5, month 1,
  // day 2 gives "00050102".
  if (y == 0) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

// Reads month, day and year in that order; any of the three separators may be mixed, e.g.
// "3-1.2000".
XDate XbaseCtod(std::string_view text, const XbaseSettings& settings) {
  using namespace xbase_impl;
  text = TrimBlanks(text);
  // Month, day and year separated by "/", "-" or ".".
  std::string_view parts[3];
  int n = 0;
  size_t start = 0;
  // The loop runs one step past the end so that the last part is closed by i == text.size().
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      // Finding a fourth part stops at once with the empty date.
      if (n == 3) return {};
      parts[n++] = TrimBlanks(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (n != 3) return {};
  for (auto p : parts)
    if (!AllDigits(p) || p.size() > 4) return {};
  // Month and day may have at most two digits; the year may have up to four.
  if (parts[0].size() > 2 || parts[1].size() > 2) return {};
  int year = ToInt(parts[2]);
  // Years of one or two digits fall in the hundred years that begin at centuryStart: with
  // centuryStart 1950, "49" becomes 1949, which is below 1950 and so becomes 2049, while "50"
  // stays 1950. Three or four digits are taken as written.
  if (parts[2].size() <= 2) {
    int start_year = settings.centuryStart;
    int century = start_year - start_year % 100;
    year += century;
    if (year < start_year) year += 100;
  }
  return XbaseDateFromYmd(year, ToInt(parts[0]), ToInt(parts[1]));
}

// Gives MM/DD/YY, dropping the century, so reading it back with XbaseCtod depends on centuryStart
// to restore it.
std::string XbaseDtoc(XDate date) {
  using namespace xbase_impl;
  int y, m, d;
  XbaseDateToYmd(date, y, m, d);
  // Blank form for dates outside the valid range.
  if (y == 0) return "  /  /  ";
  return TwoDigits(m) + "/" + TwoDigits(d) + "/" + TwoDigits(y);
}

// ---------------------------------------------------------------------------
// Comparisons

namespace xbase_impl {
// Compares a with b where the shorter text reads as padded with blanks.
int ComparePadded(std::string_view a, std::string_view b) {
  // Bytes compare unsigned, so codes above 127 sort after ASCII. "AB" and "AB  " are equal; "AB"
  // against "AB!" compares a padding ' ' with '!' and gives -1.
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = i < a.size() ? (unsigned char)a[i] : ' ';
    unsigned char cb = i < b.size() ? (unsigned char)b[i] : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace xbase_impl

int XbaseCompareKeys(const XValue& a, const XValue& b) {
  using namespace xbase_impl;
  // A missing value sorts before any other value and equals another missing one.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  // Only a's type is switched on, so callers must pass two values of the same type.
  switch (a.type) {
    case XValue::Type::Character: return ComparePadded(a.text, b.text);
    case XValue::Type::Numeric: return Sign(a.number, b.number);
    case XValue::Type::Date: return Sign(a.date.julian, b.date.julian);
    case XValue::Type::Logical: return Sign(int(a.logical), int(b.logical));
    case XValue::Type::Null: return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The compiled tree

namespace xbase_detail {

// The kind of a tree node; Call nodes also carry an Fn.
enum class Op {
  Const, Field,
  Or, And, Not,
  Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains,
  Add, Sub, Mul, Div, Mod, Pow, Neg,
  Call,
};

enum class Fn {
  Alltrim, At, Chr, Ctod, Date, Day, Deleted, Descend, Dtoc, Dtos, Empty, If, Left, Len, Lower, Ltrim, Month,
  Order, Padc, Padl, Padr, Rat, Recno, Right, Rtrim, Space, Stod, Str, Strzero, Substr, Time, Transform, Trim,
  Upper, Val, Year,
};

// A compiled node; nodes are shared as const, so XbaseExpr::And can use the roots of other
// expressions without copying them.
struct Node {
  Op op = Op::Const;
  Fn fn = Fn::Alltrim;
  // The result type fixed at compile time; Evaluator relies on it instead of checking operand
  // types again.
  XValue::Type type = XValue::Type::Null;
  // pos and len mark the node's span in its source text, used only in error messages.
  size_t pos = 0;
  size_t len = 0;
  XValue constant;
  // Index into the record's fields; used only by Field nodes.
  int field = -1;
  int depth = 1;  // of the subtree
  std::vector<std::shared_ptr<const Node>> kids;
  // Set on the root of each compiled text: errors inside this subtree report
  // positions in this text (a joined condition keeps each part's own text).
  std::shared_ptr<const std::string> source;
};

}  // namespace xbase_detail

namespace xbase_impl {
using xbase_detail::Fn;
using xbase_detail::Node;
using xbase_detail::Op;
using NodeP = std::shared_ptr<const Node>;
using T = XValue::Type;

// minArgs and maxArgs are checked in ParseCall; IF and IIF both map to Fn::If.
struct FnInfo {
  const char* name;
  Fn fn;
  int minArgs;
  int maxArgs;
};

// Found by a linear scan on the upper-cased name, so every name here must be upper case to match
// what the lexer produces.
const FnInfo kFunctions[] = {
    {"ALLTRIM", Fn::Alltrim, 1, 1}, {"AT", Fn::At, 2, 2},         {"CHR", Fn::Chr, 1, 1},
    {"CTOD", Fn::Ctod, 1, 1},       {"DATE", Fn::Date, 0, 0},     {"DAY", Fn::Day, 1, 1},
    {"DELETED", Fn::Deleted, 0, 0}, {"DESCEND", Fn::Descend, 1, 1}, {"DTOC", Fn::Dtoc, 1, 1},
    {"DTOS", Fn::Dtos, 1, 1},       {"EMPTY", Fn::Empty, 1, 1},   {"IF", Fn::If, 3, 3},
    {"IIF", Fn::If, 3, 3},          {"LEFT", Fn::Left, 2, 2},     {"LEN", Fn::Len, 1, 1},
    {"LOWER", Fn::Lower, 1, 1},     {"LTRIM", Fn::Ltrim, 1, 1},   {"MONTH", Fn::Month, 1, 1},
    {"ORDER", Fn::Order, 0, 0},     {"PADC", Fn::Padc, 2, 3},     {"PADL", Fn::Padl, 2, 3},
    {"PADR", Fn::Padr, 2, 3},       {"RAT", Fn::Rat, 2, 2},       {"RECNO", Fn::Recno, 0, 0},
    {"RIGHT", Fn::Right, 2, 2},     {"RTRIM", Fn::Rtrim, 1, 1},   {"SPACE", Fn::Space, 1, 1},
    {"STOD", Fn::Stod, 1, 1},       {"STR", Fn::Str, 1, 3},       {"STRZERO", Fn::Strzero, 1, 3},
    {"SUBSTR", Fn::Substr, 2, 3},   {"TIME", Fn::Time, 0, 0},     {"TRANSFORM", Fn::Transform, 1, 2},
    {"TRIM", Fn::Trim, 1, 1},       {"UPPER", Fn::Upper, 1, 1},   {"VAL", Fn::Val, 1, 1},
    {"YEAR", Fn::Year, 1, 1},
};

// Used in type-mismatch messages; Null prints as "unknown".
const char* TypeName(T t) {
  switch (t) {
    case T::Character: return "character";
    case T::Numeric: return "numeric";
    case T::Date: return "date";
    case T::Logical: return "logical";
    case T::Null: return "unknown";
  }
  return "unknown";
}

// ---------------------------------------------------------------------------
// Lexer

enum class Tok {
  End, Number, String, Ident, DateLit, True, False, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Percent, Power, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Dollar, Not, And, Or,
};

// pos and len locate the token in the lexed text; number is set only for Tok::Number.
struct Token {
  Tok kind = Tok::End;
  size_t pos = 0;
  size_t len = 0;
  std::string text;  // identifier (upper-cased), string or date literal contents
  double number = 0;
};

// Bytes from 0x80 count as letters when cp1252::IsLetter accepts them, so such letters may appear
// in names.
bool IsIdentStart(unsigned char c) { return c == '_' || std::isalpha(c) || (c >= 0x80 && cp1252::IsLetter(c)); }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || std::isdigit(c); }

class Lexer {
 public:
  // s_ is the text read and full_ is the text quoted in errors; Parser passes one string for both,
  // and it must outlive the Lexer because only references are kept.
  Lexer(std::string_view text, const std::string& full) : s_(text), full_(full) {}

  // The start is clamped so a position at the end gives an empty fragment rather than throwing
  // from substr.
  [[noreturn]] void Fail(const std::string& message, size_t pos, size_t len) const {
    throw XbaseExprError(message, full_, pos, std::string(s_.substr(std::min(pos, s_.size()), len)));
  }

  // At the end of the text the result is a Tok::End token placed at the text length. Numbers are
  // tried before dotted words, so ".5" is a number and ".AND." an operator.
  Token Next() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    unsigned char c = s_[i_];
    auto single = [&](Tok k, size_t n = 1) {
      t.kind = k;
      t.len = n;
      i_ += n;
      return t;
    };
    auto at = [&](size_t k) -> char { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; };
    // at(k) gives '\0' past the end, so lookahead never reads outside the text.
    if (std::isdigit(c) || (c == '.' && std::isdigit((unsigned char)at(1)))) return LexNumber(t);
    if (c == '.') {
      // .AND. .OR. .NOT. .T. .F. .Y. .N.
      size_t j = i_ + 1;
      while (j < s_.size() && std::isalpha((unsigned char)s_[j])) ++j;
      // Dotted words are matched case-insensitively: ".and." is AND, ".T." and ".Y." are true,
      // ".F." and ".N." false.
      if (j < s_.size() && s_[j] == '.' && j > i_ + 1) {
        std::string w = cp1252::ToUpper(s_.substr(i_ + 1, j - i_ - 1));
        size_t n = j + 1 - i_;
        if (w == "AND") return single(Tok::And, n);
        if (w == "OR") return single(Tok::Or, n);
        if (w == "NOT") return single(Tok::Not, n);
        if (w == "T" || w == "Y") return single(Tok::True, n);
        if (w == "F" || w == "N") return single(Tok::False, n);
      }
      // The fragment includes the first character after the letters when there is one, so ".X+1"
      // quotes ".X+".
      Fail("Unknown operator", i_, j < s_.size() ? j + 1 - i_ : j - i_);
    }
    // Strings are quoted with '...', "..." or [...]; there is no escape, and the first closing
    // character ends the string.
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : char(c);
      size_t end = s_.find(close, i_ + 1);
      if (end == std::string_view::npos) Fail("Unterminated string", i_, s_.size() - i_);
      t.kind = Tok::String;
      t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
      t.len = end + 1 - i_;
      i_ = end + 1;
      return t;
    }
    // The date literal's body is kept raw; ParsePrimary reads it.
    if (c == '{') {
      size_t end = s_.find('}', i_ + 1);
      if (end == std::string_view::npos) Fail("Unterminated date", i_, s_.size() - i_);
      t.kind = Tok::DateLit;
      t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
      t.len = end + 1 - i_;
      i_ = end + 1;
      return t;
    }
    // Bare words are upper-cased, so names match their fields and functions in any case.
    if (IsIdentStart(c)) {
      size_t j = i_;
      while (j < s_.size() && IsIdentChar((unsigned char)s_[j])) ++j;
      t.text = cp1252::ToUpper(s_.substr(i_, j - i_));
      t.len = j - i_;
      i_ = j;
      // AND, OR and NOT without dots are operators too, so they cannot name a field.
      if (t.text == "AND") t.kind = Tok::And;
      else if (t.text == "OR") t.kind = Tok::Or;
      else if (t.text == "NOT") t.kind = Tok::Not;
      else t.kind = Tok::Ident;
      return t;
    }
    switch (c) {
      case '(': return single(Tok::LParen);
      case ')': return single(Tok::RParen);
      case ',': return single(Tok::Comma);
      case '+': return single(Tok::Plus);
      case '-': return single(Tok::Minus);
      // Both "**" and "^" are the power operator.
      case '*': return at(1) == '*' ? single(Tok::Power, 2) : single(Tok::Star);
      case '/': return single(Tok::Slash);
      case '%': return single(Tok::Percent);
      case '^': return single(Tok::Power);
      case '$': return single(Tok::Dollar);
      // "#", "!=" and "<>" all mean not equal; a lone "!" is NOT, and "==" is exact equality.
      case '#': return single(Tok::Ne);
      case '=': return at(1) == '=' ? single(Tok::ExactEq, 2) : single(Tok::Eq);
      case '!': return at(1) == '=' ? single(Tok::Ne, 2) : single(Tok::Not);
      case '<':
        if (at(1) == '=') return single(Tok::Le, 2);
        if (at(1) == '>') return single(Tok::Ne, 2);
        return single(Tok::Lt);
      case '>': return at(1) == '=' ? single(Tok::Ge, 2) : single(Tok::Gt);
      default: break;
    }
    // Any other byte, including control characters, is an error.
    Fail("Unexpected character", i_, 1);
  }

 private:
  // Reads digits, then a "." with more digits, or a bare trailing "." unless a letter follows:
  // "12.5" gives 12.5, while "12.AND." gives 12 and leaves ".AND." for the next token.
  Token LexNumber(Token& t) {
    size_t j = i_;
    while (j < s_.size() && std::isdigit((unsigned char)s_[j])) ++j;
    if (j < s_.size() && s_[j] == '.' && j + 1 < s_.size() && std::isdigit((unsigned char)s_[j + 1])) {
      ++j;
      while (j < s_.size() && std::isdigit((unsigned char)s_[j])) ++j;
    } else if (j < s_.size() && s_[j] == '.' && !(j + 1 < s_.size() && std::isalpha((unsigned char)s_[j + 1]))) {
      ++j;  // "12." is a number; "12.AND." is not
    }
    t.kind = Tok::Number;
    t.number = ReadDecimal(s_.substr(i_, j - i_));
    t.len = j - i_;
    i_ = j;
    return t;
  }

  std::string_view s_;
  const std::string& full_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Parser and type checker

constexpr int kMaxDepth = 100;       // nested brackets, NOTs and signs
// kMaxDepth counts recursion into ParseOr, NOT, signs and "^", which protects the parser's own
// stack; kMaxTreeDepth limits the built tree, because loops build chains such as a+b+c without
// recursing yet still make deep trees.
constexpr int kMaxTreeDepth = 1000;  // operators in a chain

// Recursive-descent parser with one token of lookahead in tok_. Each Parse* level handles one
// precedence, from lowest to highest: OR, AND, NOT, comparison, + and -, * / %, ^, sign, then
// primaries. Types are checked as nodes are built.
class Parser {
 public:
  // Members start in declaration order, so text_ is set before lex_; Advance loads the first
  // token.
  Parser(const std::string& text, const XbaseRecord& fields, const XbaseSettings& settings)
      : text_(text), lex_(text, text), fields_(fields), settings_(settings) {
    Advance();
  }

  // Any token left after the whole expression is an error, and a stray ")" gets its own message.
  NodeP ParseAll() {
    if (tok_.kind == Tok::End) Fail("Empty expression", tok_);
    NodeP n = ParseOr();
    if (tok_.kind != Tok::End) {
      if (tok_.kind == Tok::RParen) Fail("Unbalanced \")\"", tok_);
      Fail("Operator expected", tok_);
    }
    return n;
  }

 private:
  [[noreturn]] void Fail(const std::string& message, const Token& t) const {
    // The fragment is at least one character wide where the text has one.
    throw XbaseExprError(message, text_, t.pos, text_.substr(t.pos, std::max<size_t>(t.len, 1)));
  }
  [[noreturn]] void FailAt(const std::string& message, const Node& n) const {
    throw XbaseExprError(message, text_, n.pos, text_.substr(n.pos, n.len));
  }

  void Advance() { tok_ = lex_.Next(); }

  // Counts nesting; the destructor undoes the count even when parsing below throws.
  struct DepthGuard {
    Parser& p;
    DepthGuard(Parser& parser, const Token& t) : p(parser) {
      if (++p.depth_ > kMaxDepth) p.Fail("Expression nested too deeply", t);
    }
    ~DepthGuard() { --p.depth_; }
  };

  // An end before pos gives a length of 0.
  static std::shared_ptr<Node> Make(Op op, T type, size_t pos, size_t end) {
    auto n = std::make_shared<Node>();
    n->op = op;
    n->type = type;
    n->pos = pos;
    n->len = end > pos ? end - pos : 0;
    return n;
  }
  static size_t End(const Node& n) { return n.pos + n.len; }

  void Expect(const NodeP& n, T type, const char* what) {
    if (n->type != type)
      FailAt(std::string("Type mismatch: ") + what + " expects a " + TypeName(type) + " value, not " +
                 TypeName(n->type),
             *n);
  }

  // Chains build to the left: a+b+c is Add(Add(a,b),c), spanning from a's start to c's end.
  NodeP Binary(Op op, NodeP a, NodeP b, T type) {
    auto n = Make(op, type, a->pos, End(*b));
    n->kids = {std::move(a), std::move(b)};
    SetDepth(*n);
    return n;
  }

  // Evaluation recurses over the tree: keep it shallow enough for any stack.
  void SetDepth(Node& n) const {
    // Depth is one more than the deepest child; a chain of 999 operators gives depth 1000 and
    // passes, while 1000 operators fail.
    for (const auto& k : n.kids) n.depth = std::max(n.depth, k->depth + 1);
    if (n.depth > kMaxTreeDepth) FailAt("Expression too long", n);
  }

  NodeP ParseOr() {
    // The guard sits here because ParseOr is entered again for each bracket and each function
    // argument.
    DepthGuard g(*this, tok_);
    NodeP a = ParseAnd();
    while (tok_.kind == Tok::Or) {
      Advance();
      NodeP b = ParseAnd();
      // Both operands are parsed before the check, so the error points at whichever one is not
      // logical.
      Expect(a, T::Logical, "OR");
      Expect(b, T::Logical, "OR");
      a = Binary(Op::Or, a, b, T::Logical);
    }
    return a;
  }

  NodeP ParseAnd() {
    NodeP a = ParseNot();
    while (tok_.kind == Tok::And) {
      Advance();
      NodeP b = ParseNot();
      Expect(a, T::Logical, "AND");
      Expect(b, T::Logical, "AND");
      a = Binary(Op::And, a, b, T::Logical);
    }
    return a;
  }

  // NOT is parsed recursively, so "NOT NOT x" nests, and each level counts toward kMaxDepth.
  NodeP ParseNot() {
    if (tok_.kind == Tok::Not) {
      DepthGuard g(*this, tok_);
      Token op = tok_;
      Advance();
      NodeP a = ParseNot();
      Expect(a, T::Logical, "NOT");
      auto n = Make(Op::Not, T::Logical, op.pos, End(*a));
      n->kids = {a};
      SetDepth(*n);
      return n;
    }
    return ParseComparison();
  }

  // Comparisons do not chain: in "a < b < c" the second "<" is left over, and ParseAll reports
  // "Operator expected".
  NodeP ParseComparison() {
    NodeP a = ParseAdditive();
    Op op;
    switch (tok_.kind) {
      case Tok::Eq: op = Op::Eq; break;
      case Tok::ExactEq: op = Op::ExactEq; break;
      case Tok::Ne: op = Op::Ne; break;
      case Tok::Lt: op = Op::Lt; break;
      case Tok::Le: op = Op::Le; break;
      case Tok::Gt: op = Op::Gt; break;
      case Tok::Ge: op = Op::Ge; break;
      case Tok::Dollar: op = Op::Contains; break;
      default: return a;
    }
    Token t = tok_;
    Advance();
    NodeP b = ParseAdditive();
    if (op == Op::Contains) {
      Expect(a, T::Character, "$");
      Expect(b, T::Character, "$");
    } else if (a->type != b->type) {
      Fail(std::string("Type mismatch: cannot compare ") + TypeName(a->type) + " with " + TypeName(b->type), t);
    }
    return Binary(op, a, b, T::Logical);
  }

  NodeP ParseAdditive() {
    NodeP a = ParseMultiplicative();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      Token t = tok_;
      Advance();
      NodeP b = ParseMultiplicative();
      Op op = t.kind == Tok::Plus ? Op::Add : Op::Sub;
      T type;
      // Allowed pairs: text + text or text - text gives text, number with number gives a number,
      // date plus or minus a number and number + date give a date, and date - date gives the
      // number of days; "1 - date" is rejected.
      if (a->type == T::Character && b->type == T::Character) type = T::Character;
      else if (a->type == T::Numeric && b->type == T::Numeric) type = T::Numeric;
      else if (a->type == T::Date && b->type == T::Numeric) type = T::Date;
      else if (op == Op::Add && a->type == T::Numeric && b->type == T::Date) type = T::Date;
      else if (op == Op::Sub && a->type == T::Date && b->type == T::Date) type = T::Numeric;
      else
        Fail(std::string("Type mismatch: cannot apply \"") + (op == Op::Add ? "+" : "-") + "\" to " +
                 TypeName(a->type) + " and " + TypeName(b->type),
             t);
      a = Binary(op, a, b, type);
    }
    return a;
  }

  NodeP ParseMultiplicative() {
    NodeP a = ParsePower();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
      Token t = tok_;
      Advance();
      NodeP b = ParsePower();
      Op op = t.kind == Tok::Star ? Op::Mul : t.kind == Tok::Slash ? Op::Div : Op::Mod;
      Expect(a, T::Numeric, "arithmetic");
      Expect(b, T::Numeric, "arithmetic");
      a = Binary(op, a, b, T::Numeric);
    }
    return a;
  }

  // Right-associative through recursion: 2^3^2 is 2^(3^2) = 512.
  NodeP ParsePower() {
    NodeP a = ParseUnary();
    if (tok_.kind == Tok::Power) {
      DepthGuard g(*this, tok_);
      Advance();
      NodeP b = ParsePower();
      Expect(a, T::Numeric, "\"^\"");
      Expect(b, T::Numeric, "\"^\"");
      return Binary(Op::Pow, a, b, T::Numeric);
    }
    return a;
  }

  // A sign binds tighter than "^", since ParsePower calls this first, so -2^2 is (-2)^2 = 4.
  NodeP ParseUnary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      DepthGuard g(*this, tok_);
      Token t = tok_;
      Advance();
      NodeP a = ParseUnary();
      Expect(a, T::Numeric, "sign");
      // A unary plus adds no node.
      if (t.kind == Tok::Plus) return a;
      auto n = Make(Op::Neg, T::Numeric, t.pos, End(*a));
      n->kids = {a};
      SetDepth(*n);
      return n;
    }
    return ParsePrimary();
  }

  // The constant's type comes from the value, and its span from the token.
  NodeP Constant(const Token& t, XValue v) {
    auto n = Make(Op::Const, v.type, t.pos, t.pos + t.len);
    n->constant = std::move(v);
    return n;
  }

  NodeP ParsePrimary() {
    Token t = tok_;
    switch (t.kind) {
      case Tok::Number: Advance(); return Constant(t, XValue::Num(t.number));
      case Tok::String: Advance(); return Constant(t, XValue::Char(t.text));
      case Tok::True: Advance(); return Constant(t, XValue::Log(true));
      case Tok::False: Advance(); return Constant(t, XValue::Log(false));
      // "{^y-m-d}" or "{^y/m/d}" is year-month-day. Any other body is month/day/year read through
      // XbaseCtod with centuryStart. A blank body such as "{}" is the empty date constant.
      case Tok::DateLit: {
        Advance();
        std::string_view body = TrimBlanks(t.text);
        XDate d;
        if (!body.empty()) {
          if (body[0] == '^') {
            std::string_view iso = TrimBlanks(body.substr(1));
            int y = 0, m = 0, dd = 0;
            char extra = 0;
            std::string s(iso);
            // A trailing character fills extra and makes the count 4, so only exactly three
            // numbers are accepted.
            if (std::sscanf(s.c_str(), "%d-%d-%d%c", &y, &m, &dd, &extra) == 3 ||
                std::sscanf(s.c_str(), "%d/%d/%d%c", &y, &m, &dd, &extra) == 3)
              d = XbaseDateFromYmd(y, m, dd);
          } else {
            d = XbaseCtod(body, settings_);
          }
          if (d.empty()) Fail("Invalid date", t);
        }
        return Constant(t, XValue::Dat(d));
      }
      case Tok::LParen: {
        Advance();
        if (tok_.kind == Tok::RParen) Fail("Expression expected", tok_);
        NodeP inner = ParseOr();
        // Brackets add no node; the inner node keeps its own span.
        if (tok_.kind != Tok::RParen) Fail(tok_.kind == Tok::End ? "Missing \")\"" : "\")\" expected", tok_);
        Advance();
        return inner;
      }
      case Tok::Ident: {
        Advance();
        // A name directly followed by "(" is a function call; otherwise it is a field looked up by
        // its upper-cased name.
        if (tok_.kind == Tok::LParen) return ParseCall(t);
        std::optional<int> f = fields_.FieldIndex(t.text);
        if (!f) Fail("Unknown variable " + text_.substr(t.pos, t.len), t);
        auto n = Make(Op::Field, FieldType(fields_.FieldKind(*f)), t.pos, t.pos + t.len);
        n->field = *f;
        return n;
      }
      case Tok::End: Fail("Unexpected end of expression", t);
      default: Fail("Unexpected \"" + text_.substr(t.pos, t.len) + "\"", t);
    }
  }

  // Memo and blob fields read as character values.
  static T FieldType(XFieldKind k) {
    switch (k) {
      case XFieldKind::Numeric: return T::Numeric;
      case XFieldKind::Date: return T::Date;
      case XFieldKind::Logical: return T::Logical;
      case XFieldKind::Character:
      case XFieldKind::Memo:
      case XFieldKind::Blob: return T::Character;
    }
    return T::Character;
  }

  // Each argument is parsed with ParseOr, so it may be a full expression. The count is checked
  // after ")" so that the error covers the whole call.
  NodeP ParseCall(const Token& name) {
    const FnInfo* info = nullptr;
    for (const auto& f : kFunctions)
      if (name.text == f.name) info = &f;
    if (!info) Fail("Unknown function " + text_.substr(name.pos, name.len), name);
    Advance();  // "("
    std::vector<NodeP> args;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        args.push_back(ParseOr());
        if (tok_.kind == Tok::Comma) {
          Advance();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) Fail(tok_.kind == Tok::End ? "Missing \")\"" : "\",\" or \")\" expected", tok_);
    Token close = tok_;
    Advance();
    // The type stays Null until CheckCall sets it.
    auto n = Make(Op::Call, T::Null, name.pos, close.pos + 1);
    n->fn = info->fn;
    // For example, LEFT with one argument fails with "LEFT takes 2 arguments", and PADC with four
    // fails with "PADC takes 2 to 3 arguments".
    if (int(args.size()) < info->minArgs || int(args.size()) > info->maxArgs) {
      std::string want = info->minArgs == info->maxArgs
                             ? std::to_string(info->minArgs)
                             : std::to_string(info->minArgs) + " to " + std::to_string(info->maxArgs);
      FailAt(std::string(info->name) + " takes " + want + " argument" + (info->maxArgs == 1 ? "" : "s"), *n);
    }
    n->type = CheckCall(info->name, info->fn, args);
    n->kids = std::move(args);
    SetDepth(*n);
    return n;
  }

  // Gives the call's result type and checks argument types. EMPTY, DESCEND, IIF branches and the
  // first argument of PADC, PADL, PADR and TRANSFORM accept any type.
  T CheckCall(const char* name, Fn fn, const std::vector<NodeP>& a) {
    // Indexes past the given count are skipped, so optional arguments are checked only when
    // present.
    auto need = [&](size_t i, T type) {
      if (i < a.size()) Expect(a[i], type, name);
    };
    switch (fn) {
      case Fn::Alltrim: case Fn::Ltrim: case Fn::Rtrim: case Fn::Trim: case Fn::Lower: case Fn::Upper:
        need(0, T::Character);
        return T::Character;
      case Fn::At: case Fn::Rat:
        need(0, T::Character);
        need(1, T::Character);
        return T::Numeric;
      case Fn::Chr: case Fn::Space:
        need(0, T::Numeric);
        return T::Character;
      case Fn::Ctod: case Fn::Stod:
        need(0, T::Character);
        return T::Date;
      case Fn::Date: return T::Date;
      case Fn::Day: case Fn::Month: case Fn::Year:
        need(0, T::Date);
        return T::Numeric;
      case Fn::Deleted: return T::Logical;
      // DESCEND keeps its argument's type; a[0] exists because ParseCall has already checked the
      // count.
      case Fn::Descend: return a[0]->type;
      case Fn::Dtoc: case Fn::Dtos:
        need(0, T::Date);
        return T::Character;
      case Fn::Empty: return T::Logical;
      case Fn::If:
        // The condition must be logical, and both branches must have the same type, which becomes
        // the result type.
        need(0, T::Logical);
        if (a[1]->type != a[2]->type)
          FailAt(std::string("Type mismatch: ") + name + " gives " + TypeName(a[1]->type) + " or " +
                     TypeName(a[2]->type),
                 *a[2]);
        return a[1]->type;
      case Fn::Left: case Fn::Right:
        need(0, T::Character);
        need(1, T::Numeric);
        return T::Character;
      case Fn::Len:
        need(0, T::Character);
        return T::Numeric;
      case Fn::Order: case Fn::Time: return T::Character;
      // The first argument may have any type; at run time it is turned into text by DefaultText.
      case Fn::Padc: case Fn::Padl: case Fn::Padr:
        need(1, T::Numeric);
        need(2, T::Character);
        return T::Character;
      case Fn::Recno: return T::Numeric;
      case Fn::Str: case Fn::Strzero:
        need(0, T::Numeric);
        need(1, T::Numeric);
        need(2, T::Numeric);
        return T::Character;
      case Fn::Substr:
        need(0, T::Character);
        need(1, T::Numeric);
        need(2, T::Numeric);
        return T::Character;
      case Fn::Transform:
        need(1, T::Character);
        return T::Character;
      case Fn::Val:
        need(0, T::Character);
        return T::Numeric;
    }
    return T::Null;
  }

  const std::string& text_;
  Lexer lex_;
  const XbaseRecord& fields_;
  const XbaseSettings& settings_;
  Token tok_;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Evaluation

XValue Null() { return XValue{}; }

// A whole number from a double, clamped to [lo, hi] (NaN gives lo).
int64_t Clamp(double d, int64_t lo, int64_t hi) {
  // Fractions are cut toward zero: 3.9 gives 3, and -2 with lo 0 gives 0.
  if (std::isnan(d) || d <= double(lo)) return lo;
  if (d >= double(hi)) return hi;
  return int64_t(d);
}

// Counts tabs, carriage returns and line feeds as blank, unlike RTrim and LTrim, which remove only
// spaces.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only trailing spaces are removed; tabs stay.
std::string RTrim(std::string s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
  return s;
}
// Only leading spaces are removed.
std::string LTrim(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Formats d with dec decimals right-aligned in width; fewer decimals when the
// number does not fit, asterisks when even the whole part does not.
std::string FormatNumber(double d, int width, int dec) {
  if (std::isinf(d) || std::isnan(d)) return std::string(width, '*');
  // For 123.456: width 6 with 2 decimals gives "123.46"; width 5 tries "123.46", then fits
  // "123.5"; width 2 fits nothing and gives "**".
  for (int k = dec; k >= 0; --k) {
    char buf[400];  // 309 digits of the largest double, sign, point, 18 decimals
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, k);
    if (ec != std::errc()) return std::string(width, '*');
    std::string s(buf, end);
    // Rounding can leave "-0.00" for a small negative such as -0.001, and the sign is dropped when
    // only zeros remain.
    if (s == "-0" || (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
      s.erase(0, 1);  // no negative zero
    if (int(s.size()) <= width) return std::string(width - s.size(), ' ') + s;
  }
  return std::string(width, '*');
}

// The default text of a value (TRANSFORM without picture, PAD* of non-text).
std::string DefaultText(const XValue& v) {
  switch (v.type) {
    case T::Character: return v.text;
    case T::Numeric: {
      // Infinity and NaN print as a single "*".
      if (std::isinf(v.number) || std::isnan(v.number)) return "*";
      char buf[64];
      // Up to ten significant digits, so 1.5 gives "1.5".
      std::string s(buf, std::to_chars(buf, buf + sizeof buf, v.number, std::chars_format::general, 10).ptr);
      // Values that would need an exponent print in full instead: 1e20 gives twenty-one digits,
      // and 1e-7 gives "0".
      if (s.find('e') != std::string::npos) return RTrim(LTrim(FormatNumber(v.number, 40, 0)));
      return s;
    }
    case T::Date: return XbaseDtoc(v.date);
    case T::Logical: return v.logical ? "T" : "F";
    case T::Null: return {};
  }
  return {};
}

// Evaluates a tree against one record. Settings, record and context are held by reference and must
// outlive it; text_ points at the source text of the subtree being evaluated.
class Evaluator {
 public:
  Evaluator(const std::string& text, const XbaseSettings& settings, const XbaseRecord& rec, const XbaseContext* ctx)
      : text_(&text), settings_(settings), rec_(rec), ctx_(ctx) {}

  // Nodes with a source (each compiled root and each And node) switch the error text for their
  // subtree and restore it afterwards.
  XValue Eval(const Node& n) {
    if (!n.source) return EvalNode(n);
    const std::string* outer = text_;
    text_ = n.source.get();
    XValue v = EvalNode(n);
    text_ = outer;
    return v;
  }

 private:
  XValue EvalNode(const Node& n) {
    switch (n.op) {
      case Op::Const: return n.constant;
      case Op::Field: {
        // A field's value must match the type fixed at compile time; a missing value passes.
        XValue v = rec_.FieldValue(n.field);
        if (!v.IsNull() && v.type != n.type) Fail(n, "The field gives a value of another type");
        return v;
      }
      case Op::Or: case Op::And: return Logic(n);
      case Op::Not: {
        XValue a = Eval(*n.kids[0]);
        // NOT of a missing value stays missing.
        return a.IsNull() ? a : XValue::Log(!a.logical);
      }
      case Op::Eq: case Op::ExactEq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
      case Op::Contains:
        return Compare(n);
      case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: case Op::Pow: return Arith(n);
      case Op::Neg: {
        XValue a = Eval(*n.kids[0]);
        return a.IsNull() ? a : XValue::Num(-a.number);
      }
      case Op::Call: return Call(n);
    }
    return Null();
  }

  [[noreturn]] void Fail(const Node& n, const std::string& message) const {
    // The start is clamped so a position past the text gives an empty fragment.
    throw XbaseExprError(message, *text_, n.pos, text_->substr(std::min(n.pos, text_->size()), n.len));
  }

  std::string CheckedText(const Node& n, std::string s) const {
    if (s.size() > kXbaseMaxText) Fail(n, "Text longer than " + std::to_string(kXbaseMaxText) + " characters");
    return s;
  }
  // Clamping to one past kXbaseMaxText lets a too-large length be caught rather than cut silently;
  // 3.7 gives 3, and a negative gives 0.
  size_t Length(const Node& n, double d) const {
    int64_t v = Clamp(d, 0, int64_t(kXbaseMaxText) + 1);
    if (v > int64_t(kXbaseMaxText)) Fail(n, "Text longer than " + std::to_string(kXbaseMaxText) + " characters");
    return size_t(v);
  }

  // Three-valued logic: a deciding value on either side wins even when the other is missing, so F
  // AND missing gives F, missing OR T gives T, and T AND missing gives missing.
  XValue Logic(const Node& n) {
    bool isAnd = n.op == Op::And;
    XValue a = Eval(*n.kids[0]);
    if (!a.IsNull() && a.logical != isAnd) return a;  // F AND x = F; T OR x = T
    XValue b = Eval(*n.kids[1]);
    if (!b.IsNull() && b.logical != isAnd) return b;
    // The right side is evaluated only when the left does not decide.
    if (a.IsNull() || b.IsNull()) return Null();
    return XValue::Log(isAnd);
  }

  XValue Compare(const Node& n) {
    XValue a = Eval(*n.kids[0]);
    XValue b = Eval(*n.kids[1]);
    // With a missing side, = and == hold only when both are missing, # holds unless both are, and
    // ordering comparisons are false.
    if (a.IsNull() || b.IsNull()) {
      bool both = a.IsNull() && b.IsNull();
      if (n.op == Op::Eq || n.op == Op::ExactEq) return XValue::Log(both);
      if (n.op == Op::Ne) return XValue::Log(!both);
      return XValue::Log(false);
    }
    // "a $ b" holds when a occurs inside b; empty text on the left never does.
    if (n.op == Op::Contains) return XValue::Log(!a.text.empty() && b.text.find(a.text) != std::string::npos);
    int c;
    if (a.type == T::Character) {
      if (n.op == Op::ExactEq) return XValue::Log(a.text == b.text);
      // SET EXACT OFF: the left text over the length of the right one.
      std::string_view left(a.text);
      // "ABC" = "AB" holds because the left side is cut to "AB"; "AB" = "ABC" does not, because
      // "AB" pads to "AB "; any text = "" holds.
      if (left.size() > b.text.size()) left = left.substr(0, b.text.size());
      c = ComparePadded(left, b.text);
    } else {
      // Other types go through XbaseCompareKeys, which both sides can use because the parser made
      // their types equal.
      c = XbaseCompareKeys(a, b);
    }
    switch (n.op) {
      case Op::Eq: case Op::ExactEq: return XValue::Log(c == 0);
      case Op::Ne: return XValue::Log(c != 0);
      case Op::Lt: return XValue::Log(c < 0);
      case Op::Le: return XValue::Log(c <= 0);
      case Op::Gt: return XValue::Log(c > 0);
      case Op::Ge: return XValue::Log(c >= 0);
      default: return Null();
    }
  }

  XValue DatePlus(const Node& n, XDate d, double days) const {
    if (d.empty()) return XValue::Dat(d);
    // Days are cut toward zero: 2.9 adds 2 and -2.9 subtracts 2. An empty date stays empty
    // whatever is added.
    double j = double(d.julian) + std::trunc(days);
    // The negated form also catches NaN, which fails every comparison.
    if (!(j >= kMinJulian && j <= kMaxJulian)) Fail(n, "Date out of range");
    return XValue::Dat(XDate{int32_t(j)});
  }

  XValue Arith(const Node& n) {
    XValue a = Eval(*n.kids[0]);
    XValue b = Eval(*n.kids[1]);
    // Any missing operand makes the result missing.
    if (a.IsNull() || b.IsNull()) return Null();
    if (n.type == T::Character) {
      if (n.op == Op::Add) return XValue::Char(CheckedText(n, a.text + b.text));
      // "-": the left text's trailing blanks go to the end.
      std::string left = RTrim(a.text);
      // "AB  " - "CD" gives "AB" + "CD" + "  " = "ABCD  ".
      size_t blanks = a.text.size() - left.size();
      return XValue::Char(CheckedText(n, left + b.text + std::string(blanks, ' ')));
    }
    if (n.type == T::Date) {
      // Date minus a number adds the negated number.
      if (a.type == T::Date) return DatePlus(n, a.date, n.op == Op::Add ? b.number : -b.number);
      return DatePlus(n, b.date, a.number);
    }
    // The number of days between the dates; an empty date on either side gives missing.
    if (a.type == T::Date) {  // date - date
      if (a.date.empty() || b.date.empty()) return Null();
      return XValue::Num(double(a.date.julian) - double(b.date.julian));
    }
    double x = a.number, y = b.number;
    switch (n.op) {
      case Op::Add: return XValue::Num(x + y);
      case Op::Sub: return XValue::Num(x - y);
      case Op::Mul: return XValue::Num(x * y);
      // Dividing by zero gives missing, not infinity.
      case Op::Div: return y == 0 ? Null() : XValue::Num(x / y);
      case Op::Mod: {
        if (y == 0) return Null();
        double r = std::fmod(x, y);
        // fmod(-7, 3) is -1, which becomes 2; fmod(7, -3) is 1, which becomes -2.
        if (r != 0 && ((r < 0) != (y < 0))) r += y;  // the sign of the divisor, as xBase
        return XValue::Num(r);
      }
      case Op::Pow: {
        // A NaN result such as (-8)^0.5 gives missing; overflow to infinity is kept.
        double r = std::pow(x, y);
        return std::isnan(r) ? Null() : XValue::Num(r);
      }
      default: return Null();
    }
  }

  // Without a context, one function-local default XbaseContext is built on first use and shared by
  // every later call.
  const XbaseContext& Context() {
    if (ctx_) return *ctx_;
    static const XbaseContext system;
    return system;
  }

  XValue Call(const Node& n) {
    const auto& k = n.kids;
    switch (n.fn) {
      // Only the chosen branch is evaluated; a missing condition picks the third argument.
      case Fn::If: {
        XValue c = Eval(*k[0]);
        return Eval(!c.IsNull() && c.logical ? *k[1] : *k[2]);
      }
      case Fn::Empty: {
        XValue v = Eval(*k[0]);
        // EMPTY treats missing as empty and does not fail; text counts as empty when it has only
        // blanks, "" included.
        switch (v.type) {
          case T::Null: return XValue::Log(true);
          case T::Character:
            return XValue::Log(std::all_of(v.text.begin(), v.text.end(), [](char c) { return IsBlank(c); }));
          case T::Numeric: return XValue::Log(v.number == 0);
          case T::Date: return XValue::Log(v.date.empty());
          case T::Logical: return XValue::Log(!v.logical);
        }
        return XValue::Log(true);
      }
      // DELETED and RECNO read the record directly.
      case Fn::Deleted: return XValue::Log(rec_.Deleted());
      case Fn::Recno: return XValue::Num(double(rec_.RecNo()));
      case Fn::Date: return XValue::Dat(Context().Today());
      case Fn::Time: {
        // The clamp keeps hours at 23 or below; 47107 seconds prints "13:05:07".
        int s = std::clamp(Context().SecondsSinceMidnight(), 0, 86399);
        return XValue::Char(TwoDigits(s / 3600) + ":" + TwoDigits(s / 60 % 60) + ":" + TwoDigits(s % 60));
      }
      case Fn::Order: return XValue::Char(Context().OrderName());
      default: break;
    }
    // The remaining functions give missing when an argument is missing.
    std::vector<XValue> a;
    a.reserve(k.size());
    for (const auto& kid : k) {
      a.push_back(Eval(*kid));
      if (a.back().IsNull()) return Null();
    }
    switch (n.fn) {
      case Fn::Alltrim: return XValue::Char(LTrim(RTrim(std::move(a[0].text))));
      case Fn::Ltrim: return XValue::Char(LTrim(a[0].text));
      case Fn::Rtrim: case Fn::Trim: return XValue::Char(RTrim(std::move(a[0].text)));
      case Fn::Upper: return XValue::Char(cp1252::ToUpper(a[0].text));
      case Fn::Lower: return XValue::Char(cp1252::ToLower(a[0].text));
      case Fn::At: case Fn::Rat: {
        const std::string& needle = a[0].text;
        const std::string& hay = a[1].text;
        // AT and RAT give 1-based positions and 0 when the text is not found or the needle is
        // empty: AT("B", "ABAB") is 2, RAT is 4.
        if (needle.empty() || needle.size() > hay.size()) return XValue::Num(0);
        size_t p = n.fn == Fn::At ? hay.find(needle) : hay.rfind(needle);
        return XValue::Num(p == std::string::npos ? 0 : double(p + 1));
      }
      case Fn::Chr: {
        double d = a[0].number;
        // Codes outside 0 to 255, and NaN, fail; a fraction is dropped, so 65.9 gives code 65.
        if (!(d >= 0 && d <= 255)) Fail(n, "CHR needs a code from 0 to 255");
        return XValue::Char(std::string(1, char(int(d))));
      }
      case Fn::Space: return XValue::Char(std::string(Length(n, a[0].number), ' '));
      case Fn::Ctod: return XValue::Dat(XbaseCtod(a[0].text, settings_));
      case Fn::Stod: return XValue::Dat(XbaseDateFromDtos(a[0].text));
      case Fn::Day: case Fn::Month: case Fn::Year: {
        int y, m, d;
        XbaseDateToYmd(a[0].date, y, m, d);
        return XValue::Num(n.fn == Fn::Day ? d : n.fn == Fn::Month ? m : y);
      }
      case Fn::Descend: {
        XValue v = std::move(a[0]);
        switch (v.type) {
          case T::Character:
            // Each byte becomes 255 minus itself, so an ascending sort on the result orders the
            // texts descending; numbers and dates are negated and logicals flipped to the same
            // end.
            for (char& c : v.text) c = char(255 - (unsigned char)c);
            break;
          case T::Numeric: v.number = -v.number; break;
          case T::Date: v.date.julian = -v.date.julian; break;
          case T::Logical: v.logical = !v.logical; break;
          case T::Null: break;
        }
        return v;
      }
      case Fn::Dtoc: return XValue::Char(XbaseDtoc(a[0].date));
      case Fn::Dtos: return XValue::Char(XbaseDtos(a[0].date));
      case Fn::Left: {
        // The count is clamped between 0 and the text length, so LEFT("ABCD", 9) is "ABCD".
        size_t len = size_t(Clamp(a[1].number, 0, int64_t(a[0].text.size())));
        return XValue::Char(a[0].text.substr(0, len));
      }
      case Fn::Right: {
        size_t len = size_t(Clamp(a[1].number, 0, int64_t(a[0].text.size())));
        // RIGHT("ABCD", 2) starts at 4 - 2 and gives "CD".
        return XValue::Char(a[0].text.substr(a[0].text.size() - len));
      }
      case Fn::Substr: {
        const std::string& s = a[0].text;
        // The start counts from 1 and is clamped to 1 through length+1: a start of 0 or below
        // reads from the first character, and a start past the end gives "".
        int64_t start = Clamp(a[1].number, 1, int64_t(s.size()) + 1);
        size_t from = size_t(start - 1);
        size_t len = s.size() - from;
        // SUBSTR("ABCDE", 2, 3): from is 1, the rest is 4 long, capped at 3, giving "BCD".
        if (a.size() > 2) len = std::min(len, size_t(Clamp(a[2].number, 0, int64_t(len))));
        return XValue::Char(s.substr(from, len));
      }
      case Fn::Len: return XValue::Num(double(a[0].text.size()));
      case Fn::Padc: case Fn::Padl: case Fn::Padr: {
        std::string s = DefaultText(a[0]);
        size_t width = Length(n, a[1].number);
        // The fill is the first character of the third argument, or a blank when it is absent or
        // empty; text longer than the width is cut to its first width characters.
        char fill = a.size() > 2 && !a[2].text.empty() ? a[2].text[0] : ' ';
        if (s.size() >= width) return XValue::Char(s.substr(0, width));
        size_t pad = width - s.size();
        // PADC puts the odd extra blank on the right: "AB" to width 5 gives pad 3, left 1, so " AB
        // ".
        size_t left = n.fn == Fn::Padl ? pad : n.fn == Fn::Padr ? 0 : pad / 2;
        return XValue::Char(std::string(left, fill) + s + std::string(pad - left, fill));
      }
      case Fn::Str: case Fn::Strzero: {
        // Default width 10 and no decimals; decimals are clamped to 0 through 18, and the width
        // passes the kXbaseMaxText limit.
        int width = a.size() > 1 ? int(Length(n, a[1].number)) : 10;
        int dec = a.size() > 2 ? int(Clamp(a[2].number, 0, 18)) : 0;
        if (width == 0) return XValue::Char("");
        std::string s = FormatNumber(a[0].number, width, dec);
        // Blanks become zeros with the sign moved to the front: STRZERO(-5, 4) formats "  -5",
        // keeps "5" and gives "-005". An asterisk result is left as is.
        if (n.fn == Fn::Strzero && s[0] != '*') {
          bool neg = s.find('-') != std::string::npos;
          std::string digits = LTrim(s);
          if (neg) digits.erase(0, 1);
          s = std::string(size_t(width) - digits.size() - (neg ? 1 : 0), '0');
          s = (neg ? "-" : "") + s + digits;
        }
        return XValue::Char(s);
      }
      case Fn::Transform: return XValue::Char(CheckedText(n, Transform(n, a[0], a.size() > 1 ? a[1].text : "")));
      case Fn::Val: return XValue::Num(Val(a[0].text));
      default: break;
    }
    Fail(n, "Function not evaluated");
  }

  // Skips leading blanks, then reads a sign, digits and an optional "." with digits, stopping at
  // the first other character: " 12.5abc" gives 12.5, and text with no digits, such as "abc",
  // gives 0.
  static double Val(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    size_t digits = 0;
    while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j, ++digits;
    }
    if (digits == 0) return 0;
    return ReadDecimal(std::string_view(s).substr(i, j - i));
  }

  // TRANSFORM(value, picture): "@!" upper-cases; a template of 9 # X A ! N L Y
  // places input characters (! upper-cased) and copies other characters; a
  // numeric template places the digits with its 9s and # and one ".", with
  // "," between digits.
  std::string Transform(const Node& n, const XValue& v, std::string pic) const {
    // The "@" functions run up to the first space, and only "!" among them is used: "@! XXX"
    // upper-cases and keeps "XXX" as the template, while "@!" alone upper-cases the default text.
    bool upper = false;
    if (!pic.empty() && pic[0] == '@') {
      size_t sp = pic.find(' ');
      std::string functions = pic.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
      upper = functions.find('!') != std::string::npos;
      pic = sp == std::string::npos ? "" : pic.substr(sp + 1);
    }
    if (pic.empty()) {
      std::string s = DefaultText(v);
      return upper ? cp1252::ToUpper(s) : s;
    }
    if (v.type == T::Numeric) {
      // 9 and # before the "." count as whole places and those after it as decimals; the number is
      // formatted to that total width and then placed into the picture from the right.
      size_t dot = pic.find('.');
      int dec = 0, whole = 0;
      for (size_t i = 0; i < pic.size(); ++i)
        if (pic[i] == '9' || pic[i] == '#') (dot != std::string::npos && i > dot ? dec : whole)++;
      std::string num = FormatNumber(v.number, whole + (dec ? dec + 1 : 0), dec);
      // When the number does not fit, the whole picture width becomes asterisks.
      if (num[0] == '*') return std::string(pic.size(), '*');
      // Fill the template's digit places from the right.
      std::string out = pic;
      // 1234.5 with "9,999.99" formats "1234.50", split into "1234" and "50", and prints
      // "1,234.50"; 12.5 formats "  12.50" and prints "   12.50", since a comma with no digit on
      // its left becomes a blank.
      std::string intPart = dec ? num.substr(0, num.size() - dec - 1) : num;
      std::string frac = dec ? num.substr(num.size() - dec) : "";
      size_t fi = 0;
      for (size_t i = (dot == std::string::npos ? pic.size() : dot + 1); i < pic.size(); ++i)
        if (pic[i] == '9' || pic[i] == '#') out[i] = fi < frac.size() ? frac[fi++] : '0';
      int ii = int(intPart.size()) - 1;
      size_t endWhole = dot == std::string::npos ? pic.size() : dot;
      // Walks the whole part right to left, so the last digit lands in the rightmost place; places
      // left over get blanks.
      for (size_t i = endWhole; i-- > 0;) {
        if (pic[i] == '9' || pic[i] == '#') {
          out[i] = ii >= 0 ? intPart[size_t(ii--)] : ' ';
        } else if (pic[i] == ',') {
          // A comma is kept only when a digit, not a blank or sign, is still to its left.
          bool digitLeft = ii >= 0 && intPart[size_t(ii)] != ' ' && intPart[size_t(ii)] != '-';
          out[i] = digitLeft ? ',' : ' ';
        }
      }
      return out;
    }
    // Each placeholder takes the next character of the value's default text, or a blank when the
    // text runs out; other characters are copied, and extra text is dropped: "ABC" with "X-X"
    // gives "A-B".
    std::string s = DefaultText(v);
    if (upper) s = cp1252::ToUpper(s);
    std::string out;
    size_t si = 0;
    for (char p : pic) {
      switch (p) {
        case '9': case '#': case 'X': case 'A': case 'N': case 'L': case 'Y': case '!': {
          char c = si < s.size() ? s[si++] : ' ';
          out += p == '!' ? char(cp1252::ToUpper((unsigned char)c)) : c;
          break;
        }
        default: out += p;
      }
    }
    (void)n;
    return out;
  }

  const std::string* text_;
  const XbaseSettings& settings_;
  const XbaseRecord& rec_;
  const XbaseContext* ctx_;
};

}  // namespace xbase_impl

// ---------------------------------------------------------------------------
// XbaseExpr

XbaseExpr XbaseExpr::Compile(std::string_view text, const XbaseRecord& fields, const XbaseSettings& settings) {
  using namespace xbase_impl;
  // The expression keeps its own copy of the text, and the parser reads that copy. Compile errors
  // throw XbaseExprError.
  XbaseExpr e;
  e.text_ = std::string(text);
  e.settings_ = settings;
  Parser p(e.text_, fields, settings);
  // The parsed root is const, so it is copied into a new Node before source can be set on it.
  auto root = std::make_shared<Node>(*p.ParseAll());
  root->source = std::make_shared<const std::string>(e.text_);
  e.root_ = std::move(root);
  return e;
}

XbaseExpr XbaseExpr::And(const XbaseExpr& a, const XbaseExpr& b) {
  using namespace xbase_impl;
  // Each part must be compiled and logical; a type error quotes the part's whole text at position
  // 0.
  auto check = [](const XbaseExpr& e) {
    if (!e.root_) throw XbaseExprError("Empty expression", "", 0, "");
    if (!e.IsLogical())
      throw XbaseExprError("Type mismatch: AND expects a logical value, not " + std::string(TypeName(e.Type())),
                           e.text_, 0, e.text_);
  };
  check(a);
  check(b);
  XbaseExpr e;
  // The joined text is "(a) AND b"; the node spans all of it, while the shared roots keep their
  // own source, so run-time errors inside them quote the part where they occur.
  e.text_ = "(" + a.text_ + ") AND " + b.text_;
  e.settings_ = a.settings_;
  // Each part keeps its own text for the positions of run-time errors.
  auto n = std::make_shared<Node>();
  n->op = Op::And;
  n->type = T::Logical;
  n->pos = 0;
  n->len = e.text_.size();
  // The children are the existing roots of a and b, shared, not copied; the settings come from a.
  n->kids = {a.root_, b.root_};
  n->source = std::make_shared<const std::string>(e.text_);
  e.root_ = n;
  return e;
}

// A default-constructed expression has no root and reports Null.
XValue::Type XbaseExpr::Type() const { return root_ ? root_->type : XValue::Type::Null; }

XValue XbaseExpr::Evaluate(const XbaseRecord& record, const XbaseContext* context) const {
  using namespace xbase_impl;
  // A new Evaluator is made for each call, so no state carries over between records.
  if (!root_) throw XbaseExprError("Empty expression", text_, 0, "");
  Evaluator ev(text_, settings_, record, context);
  return ev.Eval(*root_);
}

// Only a logical true holds; false, missing or any other type gives false.
bool XbaseExpr::Holds(const XbaseRecord& record, const XbaseContext* context) const {
  XValue v = Evaluate(record, context);
  return v.type == XValue::Type::Logical && v.logical;
}

const std::vector<std::string>& XbaseFunctions() {
  using namespace xbase_impl;
  // Built once on first use, in table order, with IF and IIF both listed.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& f : kFunctions) v.push_back(f.name);
    return v;
  }();
  return names;
}

}  // namespace lexi
