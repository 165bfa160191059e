// The case filter dialog's rules: insertions as a table, the history in the
// options file, the variable list's types and the test of a condition.
#include "mainwin/CaseFilterRules.h"

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_filter_rules_test {

// One row of the insertion table: the condition edit before the press, the piece pressed, and the
// edit expected after it. Each ConditionEdit is written as text, selection start and selection
// length.
struct InsertCase {
  const char* name;
  ConditionEdit before;
  std::string piece;  // "#d" presses the digit button d
  ConditionEdit after;
};

// Caret numbers count characters of the text. For example, "AT(searchstring,targetstring)" typed
// at caret 12 selects from 12 + 3 = 15 for the 25 characters "searchstring,targetstring". "NAME
// UPPER(string)" selects from 5 + 6 = 11 for the 6 characters of "string".
TEST(CaseFilterRules, InsertionPlacesThePieceAndTheCaret) {
  const std::vector<InsertCase> cases = {
      {"function after a space selects its arguments", {"AGE > 3 AND ", 12, 0}, ListPiece("AT(searchstring,targetstring)"),
       {"AGE > 3 AND AT(searchstring,targetstring)", 15, 25}},
      {"function after a name keeps its space", {"NAME", 4, 0}, ListPiece("UPPER(string)"),
       {"NAME UPPER(string)", 11, 6}},
      {"operator at the start loses its space", {"", 0, 0}, " >=", {">=", 2, 0}},
      {"operator after a word", {"AGE", 3, 0}, " >=", {"AGE >=", 6, 0}},
      {"operator replaces the selection", {"A = 1", 2, 1}, " <>", {"A <> 1", 4, 0}},
      {"field name", {"X =", 3, 0}, ListPiece("NAME"), {"X = NAME", 8, 0}},
      {"brackets around a selection", {".NOT.A=1", 5, 3}, " ( )", {".NOT. (A=1)", 7, 3}},
      {"brackets without a selection", {"X", 1, 0}, " ( )", {"X ( )", 3, 1}},
      {"brackets after a space: the caret after them", {"X ", 2, 0}, " ( )", {"X ( )", 5, 0}},
      {"quotes around a selection", {"N=abc", 2, 3}, " ''", {"N= 'abc'", 4, 3}},
      {"empty quotes: the caret between them", {"N=", 2, 0}, " ''", {"N= ''", 4, 0}},
      {"digit after a name", {"AGE", 3, 0}, "#1", {"AGE 1", 5, 0}},
      {"digit after a digit", {"AGE 1", 5, 0}, "#2", {"AGE 12", 6, 0}},
      {"digit after the point", {"X 1.", 4, 0}, "#5", {"X 1.5", 5, 0}},
      {"point after a digit", {"X 1", 3, 0}, "#.", {"X 1.", 4, 0}},
      {"digit replaces the selection", {"X 19", 3, 1}, "#7", {"X 17", 4, 0}},
      {"the 3 button: no space", {"AGE", 3, 0}, "3", {"AGE3", 4, 0}},
      {"a long condition keeps its caret whole", {std::string(300, 'x'), 290, 0}, " =",
       {std::string(290, 'x') + " =" + std::string(10, 'x'), 292, 0}},
  };
  for (const InsertCase& c : cases) {
    // A two-character piece starting with '#' goes to InsertDigit with the digit or point. Every
    // other piece, including the one-character "3", goes through InsertPiece, which is why the "3
    // button" row gets no space.
    const ConditionEdit e = c.piece.size() == 2 && c.piece[0] == '#' ? InsertDigit(c.before, c.piece[1])
                                                                      : InsertPiece(c.before, c.piece);
    // The row's name is streamed into every failure, so a broken case reports which row failed.
    EXPECT_EQ(e.text, c.after.text) << c.name;
    EXPECT_EQ(e.selStart, c.after.selStart) << c.name;
    EXPECT_EQ(e.selLength, c.after.selLength) << c.name;
  }
  // "1" then "2" after a field name: the name, a space and 12.
  ConditionEdit e = InsertPiece({}, ListPiece("SCORE"));
  // The first digit follows a field name and gets a space before it. The second follows a digit
  // and is joined to it, so the result is "SCORE 12", not "SCORE 1 2".
  e = InsertDigit(InsertDigit(e, '1'), '2');
  EXPECT_EQ(e.text, "SCORE 12");
}

TEST(CaseFilterRules, HistoryKeepsTheTwentyNewestAndEveryOtherLine) {
  test::TestFolders dirs;
  // The empty Filter2 is skipped on reading, so three keys give two entries. The comment line, the
  // [Lexitune] and [Other] sections and the spaces around "kept" are the bytes that must survive
  // the save.
  const std::string before =
      "; a project file shared with another program\r\n[Lexitune]\r\nMinFreq2=3\r\n"
      "[Lexitune Filter]\r\nFilter1=AGE > 3\r\nFilter2=\r\nFilter3=SEX = 1\r\n[Other]\r\nKey = kept \r\n";
  const auto file = dirs.Write("data/SURVEY.WPJ", before);
  IniFile ini = IniFile::Load(file);
  std::vector<std::string> history = ReadFilterHistory(ini);
  EXPECT_EQ(history, (std::vector<std::string>{"AGE > 3", "SEX = 1"}));

  // The same condition again: one entry, at the top.
  AddToFilterHistory(history, "SEX = 1");
  // Adding a condition already in the list moves it to the front rather than adding a second copy.
  EXPECT_EQ(history, (std::vector<std::string>{"SEX = 1", "AGE > 3"}));
  // Twenty-one new conditions on top of the two give 23 entries. The cap of 20 keeps ID = 21 down
  // to ID = 2 and drops ID = 1, "SEX = 1" and "AGE > 3".
  for (int i = 1; i <= 21; ++i) AddToFilterHistory(history, "ID = " + std::to_string(i));
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), "ID = 21");
  EXPECT_EQ(history.back(), "ID = 2");
  WriteFilterHistory(ini, history);
  ini.Save(file);

  const IniFile back = IniFile::Load(file);
  // Reading back after the save gives the same list, newest first under Filter1. No key past
  // Filter20 is written.
  EXPECT_EQ(ReadFilterHistory(back), history);
  EXPECT_EQ(back.ReadString(kFilterHistorySection, "Filter1", ""), "ID = 21");
  EXPECT_FALSE(back.ValueExists(kFilterHistorySection, "Filter21"));
  // Every line outside the history is kept byte for byte.
  const std::string after = test::ReadBytes(file);
  for (const char* line : {"; a project file shared with another program\r\n", "[Lexitune]\r\nMinFreq2=3\r\n",
                           "[Other]\r\nKey = kept \r\n"})
    EXPECT_NE(after.find(line), std::string::npos) << line;
}

TEST(CaseFilterRules, VariableListKeepsTheFieldsOfItsType) {
  const std::vector<std::pair<std::string, DbfFieldClass>> fields = {
      {"name", DbfFieldClass::String},   {"AGE", DbfFieldClass::SmallInt},   {"Born", DbfFieldClass::Date},
      {"SEEN", DbfFieldClass::DateTime}, {"OK", DbfFieldClass::Boolean},     {"TEXT", DbfFieldClass::Memo},
      {"PIC", DbfFieldClass::Blob},      {"PAY", DbfFieldClass::Currency},  {"W", DbfFieldClass::Double},
      {"N", DbfFieldClass::Integer},     {"F", DbfFieldClass::Float},
  };
  using V = std::vector<std::string>;
  // Type 0 keeps every field, in the order given, whatever its class.
  EXPECT_EQ(FieldListItems(fields, 0, false), (V{"name", "AGE", "Born", "SEEN", "OK", "TEXT", "PIC", "PAY", "W", "N", "F"}));
  // Type 1 keeps the numeric classes: SmallInt, Currency, Double, Integer and Float. The true flag
  // sorts them by name, as the next line shows.
  EXPECT_EQ(FieldListItems(fields, 1, false), (V{"AGE", "PAY", "W", "N", "F"}));
  EXPECT_EQ(FieldListItems(fields, 1, true), (V{"AGE", "F", "N", "PAY", "W"}));
  // Type 2 keeps only the String field; the Memo field TEXT is left out.
  EXPECT_EQ(FieldListItems(fields, 2, false), V{"name"});
  EXPECT_EQ(FieldListItems(fields, 3, true), (V{"Born", "SEEN"}));
  EXPECT_EQ(FieldListItems(fields, 4, false), V{"OK"});
  // The category list is sorted without regard to case, A, b, C, and has an empty item at its
  // head.
  EXPECT_EQ(CategoryListItems({"b", "A", "C"}), (V{"", "A", "b", "C"}));
  EXPECT_FALSE(SecondCategoryShown(0));
  // The result is 0 when the first argument is 0, and 3, the second argument, when the first is 2.
  EXPECT_EQ(CodeList2AfterFirstChanged(0, 3), 0);
  EXPECT_EQ(CodeList2AfterFirstChanged(2, 3), 3);
}

TEST(CaseFilterRules, OnlyALogicalConditionPasses) {
  test::TestFolders dirs;
  // The table gets no records, so each verdict below comes from the field types alone.
  auto t = DbfTable::Create(dirs.root() / "T.DBF", {{"AGE", 'N', 3, 0}, {"NAME", 'C', 10, 0}});
  EXPECT_EQ(CheckCondition("AGE > 3 .AND. NAME = 'A'", *t).kind, ConditionVerdict::Kind::Logical);
  // The numeric expression reads without error but is not logical. It gets its own kind and the
  // fixed message "Invalid expression".
  const ConditionVerdict numeric = CheckCondition("AGE * 2", *t);
  EXPECT_EQ(numeric.kind, ConditionVerdict::Kind::NotLogical);
  EXPECT_EQ(numeric.message, "Invalid expression");
  // A condition that cannot be read at all gives a message that names the position where reading
  // stopped.
  const ConditionVerdict unreadable = CheckCondition("AGE >", *t);
  EXPECT_EQ(unreadable.kind, ConditionVerdict::Kind::Unreadable);
  EXPECT_NE(unreadable.message.find("position"), std::string::npos) << unreadable.message;
}

}  // namespace case_filter_rules_test
}  // namespace lexi
