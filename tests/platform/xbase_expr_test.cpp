// The xBase expression evaluator: operators, functions, missing values,
// type checking and errors with positions.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/XbaseExpr.h"
#include "tests/platform/xbase_fake_table.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

using test::FakeTable;

// Builds a table with nine fields and three identical records, then stands on the third, so
// RECNO() gives 3 and SetDeleted(3, ...) hits the current record. SCORE, FLAG and WHEN are missing
// in every record, which the missing-value cases rely on. NAME is padded to its width of 10, which
// is why LEN(NAME) is 10 and NAME == 'Smith' is false. NOTES is 20 characters, CR LF and 8 more:
// LEN(NOTES) gives 30.
FakeTable PeopleTable() {
  // The declared widths are what LEN reports for character fields. Compile resolves names against
  // this list through FieldRecord(), so a name not listed fails with "Unknown variable".
  FakeTable t({{"NAME", XFieldKind::Character, 10},
               {"CITY", XFieldKind::Character, 8},
               {"AGE", XFieldKind::Numeric, 3},
               {"SCORE", XFieldKind::Numeric, 6, 2},
               {"BORN", XFieldKind::Date, 8},
               {"ACTIVE", XFieldKind::Logical, 1},
               {"NOTES", XFieldKind::Memo, 10},
               {"FLAG", XFieldKind::Logical, 1},
               {"WHEN", XFieldKind::Date, 8}});
  // A default XValue renders as NULL, so it serves as the missing value for SCORE, FLAG and WHEN.
  XValue null;
  for (int i = 0; i < 3; ++i)
    t.Add({XValue::Char("Smith     "), XValue::Char("Paris   "), XValue::Num(42), null,
           XValue::Dat(XbaseDateFromYmd(1970, 5, 17)), XValue::Log(true),
           XValue::Char("Some text about cats\r\nline two"), null, null});
  // Every record holds the same values, so only the record number depends on this position.
  t.GoTo(3);
  return t;
}

// Fixes the clock and the order name so that DATE(), TIME() and ORDER() give the same results on
// every run.
class FixedClock : public XbaseContext {
 public:
  XDate Today() const override { return XbaseDateFromYmd(2024, 3, 5); }
  // 3723 seconds is 1 hour, 2 minutes and 3 seconds, which TIME() shows as "01:02:03".
  int SecondsSinceMidnight() const override { return 3723; }
  std::string OrderName() const override { return "MAIN"; }
};

// A value as "type:text" for comparing with the tables below.
std::string Render(const XValue& v) {
  char buf[64];
  switch (v.type) {
    case XValue::Type::Character: return "C:" + v.text;
    // %g drops trailing zeros, so the tables write N:7 and N:1.5 rather than six decimals.
    case XValue::Type::Numeric: std::snprintf(buf, sizeof buf, "N:%g", v.number); return buf;
    // An empty date comes out as eight blanks, as in the "D:        " expectations.
    case XValue::Type::Date: return "D:" + XbaseDtos(v.date);
    case XValue::Type::Logical: return v.logical ? "L:T" : "L:F";
    case XValue::Type::Null: return "NULL";
  }
  // Reached only by a type value outside the enumerators handled above.
  return "?";
}

struct Case {
  const char* expr;
  const char* expected;
};

// Each case gets the same fresh table and clock. A compile or evaluation error is recorded as a
// failure for that case alone, so the remaining cases still run.
void RunCases(const std::vector<Case>& cases) {
  FakeTable t = PeopleTable();
  FixedClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    try {
      // Names and types are resolved here, before any record is read.
      XbaseExpr e = XbaseExpr::Compile(c.expr, t.FieldRecord());
      XValue v = e.Evaluate(t, &clock);
      EXPECT_EQ(Render(v), c.expected);
      // A NULL result is exempt from the check because a numeric expression such as SCORE + 1 can
      // still yield NULL at run time.
      if (!v.IsNull()) {
        EXPECT_EQ(v.type, e.Type()) << "static and run-time types differ";
      }
    } catch (const XbaseExprError& err) {
      ADD_FAILURE() << err.what();
    }
  }
}

// With SET EXACT off, = compares only as far as the right operand: NAME = 'Sm' and NAME = '' hold,
// 'Sm' = NAME does not. == compares the whole padded value, so NAME == 'Smith' fails until TRIM
// removes the blanks. $ is case-sensitive, and an empty left side is never contained.
TEST(XbaseExpr, ComparisonsFollowSetExactOffAndExactEquals) {
  RunCases({
      {"NAME = 'Sm'", "L:T"},          {"NAME = 'Smith'", "L:T"},       {"NAME = ''", "L:T"},
      {"'Sm' = NAME", "L:F"},          {"NAME == 'Smith'", "L:F"},      {"TRIM(NAME) == 'Smith'", "L:T"},
      {"NAME = 'Smithy'", "L:F"},      {"NAME <> 'Jones'", "L:T"},      {"NAME # 'Sm'", "L:F"},
      {"NAME != 'Smi'", "L:F"},        {"NAME > 'Sa'", "L:T"},          {"NAME < 'Sm'", "L:F"},
      {"NAME >= 'Sm'", "L:T"},         {"NAME <= 'Sn'", "L:T"},         {"'mit' $ NAME", "L:T"},
      {"'MIT' $ NAME", "L:F"},         {"'MIT' $ UPPER(NAME)", "L:T"},  {"'' $ NAME", "L:F"},
      {"'cats' $ NOTES", "L:T"},       {"'x' $ TRIM(CITY)", "L:F"},     {"Not('x' $ TRIM(CITY))", "L:T"},
      {"(NAME = 'Smith')", "L:T"},     {"AGE = 42", "L:T"},             {"AGE >= 42.5", "L:F"},
      {"ACTIVE = .T.", "L:T"},         {"BORN < {^1970-05-18}", "L:T"},
  });
}

// NOT .F. AND .F. gives .F., so NOT binds tighter than AND: grouped the other way it would be .T.
// Keywords work in any letter case, with or without dots, and .Y. and .N. count as logical
// literals.
TEST(XbaseExpr, LogicalOperatorsInEverySpelling) {
  RunCases({
      {"AGE > 40 .AND. AGE < 50", "L:T"},  {"AGE > 40 AND .NOT. ACTIVE", "L:F"},
      {"!ACTIVE OR AGE = 42", "L:T"},      {"!ACTIVE .or. AGE = 41", "L:F"},
      {"NOT ACTIVE", "L:F"},               {"Not ACTIVE", "L:F"},
      {"!DELETED()", "L:T"},               {".T. AND .F. OR .T.", "L:T"},
      {".F. .AND. .T. .OR. .F.", "L:F"},   {"NOT .F. AND .F.", "L:F"},
      {"ACTIVE AND !(AGE > 50)", "L:T"},   {".Y. and not .N.", "L:T"},
      {"name = 'Sm' and age = 42", "L:T"},
  });
}

// 2 ^ 3 ^ 2 is 512, so ^ groups from the right as 2 ^ 9. -7 % 3 is 2: the result takes the
// divisor's sign, not C's -1. 'ab  ' - 'cd' moves the left side's trailing blanks to the end. A
// date minus a date is a day count, and a date plus or minus a number is a date.
TEST(XbaseExpr, ArithmeticTextAndDates) {
  RunCases({
      {"1 + 2 * 3", "N:7"},
      {"(1 + 2) * 3", "N:9"},
      {"2 ^ 3 ^ 2", "N:512"},
      {"2 ** 3", "N:8"},
      {"7 % 3", "N:1"},
      {"-7 % 3", "N:2"},
      {"-AGE + 2", "N:-40"},
      {".5 + 1", "N:1.5"},
      {"12. + 1", "N:13"},
      {"'ab' + 'cd'", "C:abcd"},
      {"\"dq\" + [br]", "C:dqbr"},
      {"'ab  ' - 'cd'", "C:abcd  "},
      {"BORN + 1", "D:19700518"},
      {"1 + BORN", "D:19700518"},
      {"BORN - 17", "D:19700430"},
      {"BORN - CTOD('05/01/70')", "N:16"},
      {"{^2024-03-01} - {^2024-02-28}", "N:2"},
      {"{05/17/70} = BORN", "L:T"},
      {"{}", "D:        "},
  });
}

// Any comparison with a missing value is false except <>, while SCORE = SCORE is true. Arithmetic
// on a missing value, and division or % by zero, give NULL. AND and OR decide without the missing
// side when they can: FLAG OR ACTIVE is .T. and FLAG AND .F. is .F. IF with a NULL condition takes
// its else branch.
TEST(XbaseExpr, MissingValuesAreNeverZero) {
  RunCases({
      {"SCORE > 1", "L:F"},     {"SCORE < 1", "L:F"},          {"SCORE = 0", "L:F"},
      {"SCORE <> 0", "L:T"},    {"SCORE = SCORE", "L:T"},      {"EMPTY(SCORE)", "L:T"},
      {"NOT EMPTY(SCORE)", "L:F"}, {"SCORE + 1", "NULL"},      {"STR(SCORE, 5)", "NULL"},
      {"AGE / 0", "NULL"},      {"AGE / 0 > 1", "L:F"},        {"7 % 0", "NULL"},
      {"FLAG", "NULL"},         {"Not FLAG", "NULL"},          {"FLAG OR ACTIVE", "L:T"},
      {"FLAG AND .F.", "L:F"},  {"FLAG AND .T.", "NULL"},      {"IF(FLAG, 1, 2)", "N:2"},
      {"EMPTY(WHEN)", "L:T"},   {"WHEN > BORN", "L:F"},        {"DTOS(WHEN)", "NULL"},
      {"EMPTY(NAME)", "L:F"},   {"EMPTY('  ')", "L:T"},        {"EMPTY(0)", "L:T"},
      {"EMPTY(.F.)", "L:T"},    {"EMPTY({})", "L:T"},          {"EMPTY(BORN)", "L:F"},
  });
}

// Compiles and evaluates once with no catch, so any XbaseExprError reaches the calling test.
XValue Eval(const std::string& text) {
  FakeTable t = PeopleTable();
  FixedClock clock;
  return XbaseExpr::Compile(text, t.FieldRecord()).Evaluate(t, &clock);
}

// 400 digits overflow a double to HUGE_VAL, keeping their sign, and a value that far below one
// underflows to zero.
TEST(XbaseExpr, NumbersTooLongForADoubleAreInfinite) {
  const std::string nines(400, '9');
  EXPECT_EQ(Eval(nines).number, HUGE_VAL);
  EXPECT_EQ(Eval("VAL('-" + nines + ".5')").number, -HUGE_VAL);
  EXPECT_EQ(Eval("VAL('0." + std::string(400, '0') + "1')").number, 0.0);
}

// The desktop program runs under the user's locale; numbers in expressions
// keep "." whatever the locale's decimal point.
TEST(XbaseExpr, NumbersIgnoreTheLocaleDecimalComma) {
  // The name is copied because setlocale returns a string that later calls may overwrite.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // A machine without the comma locale gets one built from the locale
  // sources into a folder of this test's own (Debian's "locales").
  test::TestFolders folders;
  // LOCPATH points setlocale at the locale built here and is removed once that one call is done.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folders.root() / "de_DE.UTF-8").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ::setenv("LOCPATH", folders.root().c_str(), 1);
    const bool made = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(made) << "no de_DE.UTF-8 locale, even one built with localedef";
  }
  // Without a comma decimal point the checks below could not show that the locale is ignored.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // All three values are taken while the comma locale is active. The old locale is restored before
  // any of them is checked.
  const double literal = Eval("1.5 + 0.25").number;
  const double val = Eval("VAL(' 2.75')").number;
  const std::string text = Eval("TRANSFORM(1.5)").text;
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(literal, 1.75);
  EXPECT_EQ(val, 2.75);
  EXPECT_EQ(text, "1.5");
}

// Edge cases: STR's default width is 10 (eight blanks before 42). A width too small for the
// decimals drops decimals first (123.5), then shows asterisks. SUBSTR treats start 0 as 1. An
// invalid CTOD text gives an empty date, and '01/02/03' falls in 2003 by the century window. PADL
// cuts a text that is too long. LOWER and UPPER change case on high cp1252 bytes as well as ASCII.
TEST(XbaseExpr, DialogFunctions) {
  RunCases({
      {"ALLTRIM('  a b  ')", "C:a b"},
      {"LTRIM('  a ')", "C:a "},
      {"RTRIM(' a  ')", "C: a"},
      {"TRIM(NAME) + '!'", "C:Smith!"},
      {"AT('i', NAME)", "N:3"},
      {"AT('', 'abc')", "N:0"},
      {"RAT('t', 'attest')", "N:6"},
      {"RAT('z', 'attest')", "N:0"},
      {"CHR(65)", "C:A"},
      {"CTOD('12/31/99')", "D:19991231"},
      {"CTOD('01/02/03')", "D:20030102"},
      {"CTOD('1/2/1903')", "D:19030102"},
      {"CTOD('02/30/99')", "D:        "},
      {"CTOD('garbage')", "D:        "},
      {"DATE()", "D:20240305"},
      {"DAY(BORN)", "N:17"},
      {"MONTH(BORN)", "N:5"},
      {"YEAR(BORN)", "N:1970"},
      {"DELETED()", "L:F"},
      {"DESCEND(AGE)", "N:-42"},
      {"DESCEND('a') < DESCEND('b')", "L:F"},
      {"DTOC(BORN)", "C:05/17/70"},
      {"DTOS(BORN)", "C:19700517"},
      {"DTOS({})", "C:        "},
      {"IIF(AGE > 40, 'old', 'young')", "C:old"},
      {"IF(AGE > 50, 'old', 'young')", "C:young"},
      {"LEFT(NAME, 2)", "C:Sm"},
      {"LEFT('abc', -1)", "C:"},
      {"LEN(NAME)", "N:10"},
      {"LEN(NOTES)", "N:30"},
      {"LOWER('\xC0" "B')", "C:\xE0" "b"},
      {"ORDER()", "C:MAIN"},
      {"PADC('ab', 6, '-')", "C:--ab--"},
      {"PADL('ab', 5)", "C:   ab"},
      {"PADR('ab', 5, '*')", "C:ab***"},
      {"PADL(AGE, 5, '0')", "C:00042"},
      {"PADL('abcdef', 3)", "C:abc"},
      {"RECNO()", "N:3"},
      {"RIGHT('abcdef', 2)", "C:ef"},
      {"RIGHT('abc', 10)", "C:abc"},
      {"SPACE(3)", "C:   "},
      {"STOD('20040229')", "D:20040229"},
      {"STOD('20030229')", "D:        "},
      {"STR(42)", "C:        42"},
      {"STR(3.14159, 6, 2)", "C:  3.14"},
      {"STR(123.456, 5, 2)", "C:123.5"},
      {"STR(123456, 3)", "C:***"},
      {"STR(-2.5, 5, 1)", "C: -2.5"},
      {"STR(-0.004, 5, 2)", "C: 0.00"},
      {"STRZERO(42, 5)", "C:00042"},
      {"STRZERO(-42, 5)", "C:-0042"},
      {"SUBSTR('abcdef', 2, 3)", "C:bcd"},
      {"SUBSTR('abcdef', 5)", "C:ef"},
      {"SUBSTR('abc', 10)", "C:"},
      {"SUBSTR('abc', 0, 2)", "C:ab"},
      {"TIME()", "C:01:02:03"},
      {"TRANSFORM(AGE, '999')", "C: 42"},
      {"TRANSFORM(1234.5, '9,999.99')", "C:1,234.50"},
      {"TRANSFORM(12.5, '9,999.99')", "C:   12.50"},
      {"TRANSFORM(99999, '999')", "C:***"},
      {"TRANSFORM(NAME, '@!')", "C:SMITH     "},
      {"TRANSFORM('abc', '!XX')", "C:Abc"},
      {"TRANSFORM('5551234', '999-9999')", "C:555-1234"},
      {"TRANSFORM(ACTIVE)", "C:T"},
      {"TRANSFORM(2.5)", "C:2.5"},
      {"UPPER('\xE9t\xE9')", "C:\xC9T\xC9"},
      {"upper(name)", "C:SMITH     "},
      {"VAL('  12.5abc')", "N:12.5"},
      {"VAL('abc')", "N:0"},
      {"VAL('-3')", "N:-3"},
  });
}

// Each name a dialog template offers must appear in XbaseFunctions().
TEST(XbaseExpr, EveryDialogTemplateNamesAKnownFunction) {
  const char* templates[] = {"ALLTRIM", "AT",     "CHR",   "CTOD",   "DATE",    "DAY",       "DELETED",
                             "DESCEND", "DTOC",   "DTOS",  "EMPTY",  "IF",      "LEFT",      "LEN",
                             "LOWER",   "MONTH",  "ORDER", "PADC",   "PADL",    "RAT",       "RECNO",
                             "RIGHT",   "SPACE",  "STOD",  "STR",    "STRZERO", "SUBSTR",    "TIME",
                             "TRANSFORM", "TRIM", "UPPER", "VAL",    "YEAR"};
  const auto& known = XbaseFunctions();
  for (const char* name : templates)
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
}

// IsLogical comes from the compiled static type: a logical field or a comparison counts, and so
// does IIF when both branches are logical.
TEST(XbaseExpr, IsLogicalTellsConditionsFromOtherExpressions) {
  FakeTable t = PeopleTable();
  struct {
    const char* expr;
    bool logical;
  } cases[] = {{"AGE > 1", true},  {"AGE", false},         {"AGE + 1", false}, {"ACTIVE", true},
               {"NAME", false},    {"!DELETED()", true},   {"BORN", false},    {"IIF(ACTIVE, .T., .F.)", true}};
  for (const auto& c : cases)
    EXPECT_EQ(XbaseExpr::Compile(c.expr, t.FieldRecord()).IsLogical(), c.logical) << c.expr;
}

// Positions are zero-based offsets into the text. An empty text reports the end, so three blanks
// give position 3. With 200 opening parentheses the error falls on index 100, the 101st, so 100
// levels are accepted. The chain is 4001 characters long, and its fragment is the first 2001.
TEST(XbaseExpr, ErrorsCarryPositionAndText) {
  FakeTable t = PeopleTable();
  std::string deep = std::string(200, '(') + "1" + std::string(200, ')');
  std::string chain = "1";
  for (int i = 0; i < 2000; ++i) chain += "+1";
  struct {
    std::string expr;
    const char* message;
    size_t position;
    std::string fragment;
  } cases[] = {
      {"", "Empty expression", 0, ""},
      {"   ", "Empty expression", 3, ""},
      {"NAMEX = 'a'", "Unknown variable NAMEX", 0, "NAMEX"},
      {"FOO(1)", "Unknown function FOO", 0, "FOO"},
      {"AGE > 'x'", "Type mismatch", 4, ">"},
      {"TRIM(AGE)", "Type mismatch", 5, "AGE"},
      {"AGE AND .T.", "Type mismatch", 0, "AGE"},
      {"AGE +", "Unexpected end of expression", 5, ""},
      {"(AGE > 1", "Missing \")\"", 8, ""},
      {"AGE=1) OR (1=1", "Unbalanced \")\"", 5, ")"},
      {"'abc", "Unterminated string", 0, "'abc"},
      {"AGE @ 2", "Unexpected character", 4, "@"},
      {"SUBSTR('a')", "SUBSTR takes 2 to 3 arguments", 0, "SUBSTR('a')"},
      {"IIF(.T., 1, 'a')", "Type mismatch", 12, "'a'"},
      {"AGE .XOR. 1", "Unknown operator", 4, ".XOR."},
      {"{13/45/99} = BORN", "Invalid date", 0, "{13/45/99}"},
      {"AGE AGE", "Operator expected", 4, "AGE"},
      {"()", "Expression expected", 1, ")"},
      {"AGE > 1,", "Operator expected", 7, ","},
      {deep, "Expression nested too deeply", 100, "("},
      {chain, "Expression too long", 0, chain.substr(0, 2001)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    try {
      XbaseExpr::Compile(c.expr, t.FieldRecord());
      ADD_FAILURE() << "compiled";
    } catch (const XbaseExprError& e) {
      // Only the prefix is compared, so a message may carry further detail after it.
      EXPECT_EQ(e.message().substr(0, std::string(c.message).size()), c.message) << e.message();
      EXPECT_EQ(e.position(), c.position);
      EXPECT_EQ(e.fragment(), c.fragment);
      EXPECT_EQ(e.expression(), c.expr);
      // what() gives the position counted from one.
      EXPECT_NE(std::string(e.what()).find("position " + std::to_string(c.position + 1)), std::string::npos);
    }
  }
}

// These texts compile but fail when evaluated. AGE * 10 is 420, above CHR's range. The SPACE call
// starts at offset 4 inside LEN(, and that offset is the reported position.
TEST(XbaseExpr, RunTimeErrorsNameTheFailingPart) {
  FakeTable t = PeopleTable();
  struct {
    const char* expr;
    const char* message;
    size_t position;
    const char* fragment;
  } cases[] = {
      {"CHR(AGE * 10) = 'a'", "CHR needs a code from 0 to 255", 0, "CHR(AGE * 10)"},
      {"LEN(SPACE(100000)) > 1", "Text longer than 65535", 4, "SPACE(100000)"},
      {"BORN + 9999999 > BORN", "Date out of range", 0, "BORN + 9999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    XbaseExpr e = XbaseExpr::Compile(c.expr, t.FieldRecord());
    try {
      e.Evaluate(t);
      ADD_FAILURE() << "evaluated";
    } catch (const XbaseExprError& err) {
      EXPECT_EQ(err.message().substr(0, std::string(c.message).size()), c.message);
      EXPECT_EQ(err.position(), c.position);
      EXPECT_EQ(err.fragment(), c.fragment);
    }
  }
}

// And joins two compiled trees rather than their texts. Text() shows the first part in
// parentheses, and the result holds only while both parts hold on the current record.
TEST(XbaseExpr, AndJoinsCompiledTreesSoNoTextEscapes) {
  FakeTable t = PeopleTable();
  XbaseExpr user = XbaseExpr::Compile("AGE > 40", t.FieldRecord());
  XbaseExpr guard = XbaseExpr::Compile("!DELETED()", t.FieldRecord());
  XbaseExpr both = XbaseExpr::And(user, guard);
  EXPECT_TRUE(both.IsLogical());
  EXPECT_EQ(both.Text(), "(AGE > 40) AND !DELETED()");
  EXPECT_TRUE(both.Holds(t));
  // Deletes the current record, so !DELETED() and with it the joined condition turn false.
  t.SetDeleted(3, true);
  EXPECT_FALSE(both.Holds(t));
  t.SetDeleted(3, false);

  // A text that would escape a textual wrapping cannot even be compiled.
  EXPECT_THROW(XbaseExpr::Compile("AGE=1) OR (1=1", t.FieldRecord()), XbaseExprError);
  // And refuses an operand that is not logical.
  EXPECT_THROW(XbaseExpr::And(XbaseExpr::Compile("AGE", t.FieldRecord()), guard), XbaseExprError);

  // A run-time error in the second part reports that part's own text.
  XbaseExpr bad = XbaseExpr::And(user, XbaseExpr::Compile("CHR(AGE * 10) = 'x'", t.FieldRecord()));
  try {
    bad.Evaluate(t);
    ADD_FAILURE() << "evaluated";
  } catch (const XbaseExprError& e) {
    // The error names the second part's own text, with position 0 counted within that text rather
    // than the joined one.
    EXPECT_EQ(e.expression(), "CHR(AGE * 10) = 'x'");
    EXPECT_EQ(e.position(), 0u);
  }
}

TEST(XbaseDates, JulianDaysMatchTheCalendar) {
  // Reference Julian day numbers: 1 Jan 2000 = 2451545, 1 Jan 1 (proleptic
  // Gregorian) = 1721426, 31 Dec 9999 = 5373484.
  EXPECT_EQ(XbaseDateFromYmd(2000, 1, 1).julian, 2451545);
  EXPECT_EQ(XbaseDateFromYmd(1, 1, 1).julian, 1721426);
  EXPECT_EQ(XbaseDateFromYmd(9999, 12, 31).julian, 5373484);
  // 1900 is not a leap year because it is a century not divisible by 400. 2000 is divisible by 400
  // and keeps 29 February.
  EXPECT_TRUE(XbaseDateFromYmd(1900, 2, 29).empty());
  EXPECT_FALSE(XbaseDateFromYmd(2000, 2, 29).empty());
  EXPECT_TRUE(XbaseDateFromYmd(2001, 13, 1).empty());
  EXPECT_TRUE(XbaseDateFromYmd(10000, 1, 1).empty());
  // Consecutive days round-trip and advance by one.
  int prevY = 1, prevM = 1, prevD = 1;
  // Steps of 37 days sample the whole range from 1 Jan 1 to 31 Dec 9999. Each sample must
  // round-trip through year, month and day and must not go back in the calendar.
  for (int32_t j = 1721426; j <= 5373484; j += 37) {
    int y, m, d;
    XbaseDateToYmd(XDate{j}, y, m, d);
    ASSERT_EQ(XbaseDateFromYmd(y, m, d).julian, j);
    ASSERT_TRUE(y > prevY || (y == prevY && (m > prevM || (m == prevM && d >= prevD))));
    prevY = y, prevM = m, prevD = d;
  }
}

TEST(XbaseDates, TwoDigitYearsUseTheCenturyWindow) {
  // By default, two-digit years 00 to 49 fall in the 2000s and 50 to 99 in the 1900s.
  EXPECT_EQ(XbaseDtos(XbaseCtod("12/31/49")), "20491231");
  EXPECT_EQ(XbaseDtos(XbaseCtod("01/01/50")), "19500101");
  EXPECT_EQ(XbaseDtos(XbaseCtod("12/31/99")), "19991231");
  XbaseSettings s;
  // A window starting at 1930 makes 30 mean 1930 and 29 mean 2029.
  s.centuryStart = 1930;
  EXPECT_EQ(XbaseDtos(XbaseCtod("12/31/29", s)), "20291231");
  EXPECT_EQ(XbaseDtos(XbaseCtod("01/01/30", s)), "19300101");
  // DTOC writes only two year digits, and an empty date keeps the slashes with blanks between
  // them.
  EXPECT_EQ(XbaseDtoc(XbaseCtod("07/04/2076")), "07/04/76");
  EXPECT_EQ(XbaseDtoc(XDate{}), "  /  /  ");
}

}  // namespace
}  // namespace lexi
