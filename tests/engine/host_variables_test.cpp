/*
 * Checks the host-data layer that reads a data file's command line and its ".STR" and ".VLB"
 * companion files. It covers splitting the arguments into text and cross variables, matching their
 * spelling against the table's fields, and loading each variable's missing codes, bounds, labels
 * and value labels, along with the messages for lines it skips. The metadata tests write only the
 * companion files beside a table path, then call LoadVariableInfo and query the filled
 * VariableInfoList. Further tests cover the lines appended for new fields, number parsing that
 * ignores the locale, field-name cleaning, the per-record valid-case check over an in-memory
 * record, and the record-count panel text.
 */
#include "engine/HostVariables.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Command line

struct CommandLineCase {
  Strings args;
  // first counts args[0] as position 1 and points one past the deciding "/". When no "/" decides,
  // it is args.size() + 2, as if a separator followed the last argument.
  int first, textCount, crossCount;
  Strings text, cross;
};

// Trace of the first case: "/" sits at position 3, so first is 4, the text count is 4 - 3 = 1 and
// the cross count is 5 - 4 + 1 = 2. The empty list gives first 2, where first - 3 would be -1, yet
// the text count still comes out 0.
TEST(HostCommandLine, SplitsTextAndCrossVariablesAtTheLastSlash) {
  const CommandLineCase cases[] = {
      {{"D.DBF", "TEXT", "/", "SEX", "AGE"}, 4, 1, 2, {"TEXT"}, {"SEX", "AGE"}},
      {{"D.DBF", "T1", "T2"}, 5, 2, 0, {"T1", "T2"}, {}},
      {{"D.DBF", "T1"}, 4, 1, 0, {"T1"}, {}},
      // "/" as argument 2 is no separator: it and all later ones are text.
      {{"D.DBF", "/", "T2", "T3"}, 6, 3, 0, {"/", "T2", "T3"}, {}},
      // Several "/": the last one separates.
      {{"D.DBF", "T1", "/", "T2", "/", "C1", "C2"}, 6, 3, 2, {"T1", "/", "T2"}, {"C1", "C2"}},
      // A trailing "/" leaves no cross variable.
      {{"D.DBF", "T1", "T2", "/"}, 5, 2, 0, {"T1", "T2"}, {}},
      {{"D.DBF"}, 3, 0, 0, {}, {}},
      {{}, 2, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(FirstCrossParamIndex(c.args), c.first);
    EXPECT_EQ(TextVarCount(c.args), c.textCount);
    EXPECT_EQ(CrossVarCount(c.args), c.crossCount);
    HostCommandLine cl = HostCommandLine::Parse(c.args);
    EXPECT_EQ(cl.TextVariables, c.text);
    EXPECT_EQ(cl.CrossVariables, c.cross);
    // The data file name is args[0] unchanged; an empty list gives an empty name rather than a
    // failure.
    EXPECT_EQ(cl.DataFileName, c.args.empty() ? "" : c.args[0]);
  }
}

// ResolveVariables matches names without regard to case, including a byte outside ASCII, and
// rewrites each name to the field's own spelling; an empty result means success. Unknown names are
// listed in command-line order after one message, and an absent text variable has a message of its
// own.
TEST(HostCommandLine, NamesTakeTheDataFilesSpellingAndUnknownOnesAreReported) {
  const Strings fields = {"TEXT", "SEX", "Age", "NOTE\xc9"};
  HostCommandLine cl = HostCommandLine::Parse({"D.DBF", "text", "note\xe9", "/", "sex", "AGE"});
  EXPECT_EQ(cl.ResolveVariables(fields), "");
  EXPECT_EQ(cl.TextVariables, (Strings{"TEXT", "NOTE\xc9"}));
  EXPECT_EQ(cl.CrossVariables, (Strings{"SEX", "Age"}));

  HostCommandLine bad = HostCommandLine::Parse({"D.DBF", "TEXT", "/", "SEXX", "INCOME"});
  EXPECT_EQ(bad.ResolveVariables(fields), "Variables not found in the data file: SEXX, INCOME");
  HostCommandLine none = HostCommandLine::Parse({"D.DBF"});
  EXPECT_EQ(none.ResolveVariables(fields), "No text variable given on the command line.");
}

// ---------------------------------------------------------------------------
// ".STR" and ".VLB"

// An ".STR" line from its fields 1.. (TAB-joined).
std::string Line(const Strings& fields) {
  // Joins with TABs and no trailing one. The first item is the name, which the skip messages count
  // as field 1.
  std::string s;
  for (size_t i = 0; i < fields.size(); ++i) s += (i ? "\t" : "") + fields[i];
  return s;
}

std::string Crlf(const Strings& lines) {
  // Every line, the last one included, ends with CR LF.
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Each test gets its own folder from tf. SURVEY.DBF is never written here; its path only tells
// LoadVariableInfo where to find SURVEY.STR and SURVEY.VLB beside it.
class HostMetadata : public testing::Test {
 protected:
  test::TestFolders tf;
  fs::path data = tf.root() / "SURVEY.DBF";

  void WriteStr(const Strings& lines) { tf.Write("SURVEY.STR", Crlf(lines)); }
  void WriteVlb(const std::string& bytes) { tf.Write("SURVEY.VLB", bytes); }
};

// The first line is a header, not a variable. In each later line, field 5 is the decimals and 6
// the missing code. Fields 7 and 8 are the below-low flag and low bound, 9 and 10 the above-high
// flag and high bound, 11 the shared-labels index, 12 Flag12 and 14 the label. An empty field
// keeps its default, as AGE shows with MissingBelowLow 1 and SharedLabelsIndex -1.
TEST_F(HostMetadata, StrFieldsFillTheRecords) {
  WriteStr({
      "1111111",
      "AGE\t1\t0\t2\t0\t99\t\t\t\t\t\t\t\tAge in years",
      Line({"INCOME", "1", "0", "5", "2", "", "0", "0", "0", "1000", "-1", "7", "0", "Income\tin\tdollars\t\t\t\t"}),
      Line({"LONGCODES", "1", "0", "2", "0", "123456789012345678901234", "1", "-5", "1", "abcdefghijklmnopqrstuvwxyz"}),
  });
  VariableInfoList list;
  // Every field passed gets an entry, in the order given, whether or not a line describes it. So
  // Count is 5 here and nothing is reported.
  Strings skipped = list.LoadVariableInfo(data, {"AGE", "INCOME", "LONGCODES", "NODESC", "LONGERNAME12"});
  EXPECT_TRUE(skipped.empty()) << testing::PrintToString(skipped);
  ASSERT_EQ(list.Count(), 5);

  const VariableInfo& age = list[0];
  EXPECT_EQ(age.Name, "AGE");
  EXPECT_EQ(age.MissingCode, "99");
  EXPECT_EQ(age.Decimals, 0);
  EXPECT_EQ(age.Label, "Age in years");
  EXPECT_EQ(age.LowBound, "");
  EXPECT_EQ(age.MissingBelowLow, 1);
  EXPECT_EQ(age.SharedLabelsIndex, -1);

  const VariableInfo& income = list[1];
  EXPECT_EQ(income.Decimals, 2);
  EXPECT_EQ(income.MissingBelowLow, 0);
  EXPECT_EQ(income.LowBound, "0");
  EXPECT_EQ(income.MissingAboveHigh, 0);
  EXPECT_EQ(income.HighBound, "1000");
  EXPECT_EQ(income.Flag12, 7);
  EXPECT_EQ(income.Label, "Income\tin\tdollars\t\t\t\t");  // TABs after field 13 belong to the label

  // Text fields are cut to 20 characters; a short line keeps the rest at defaults.
  const VariableInfo& codes = list[2];
  EXPECT_EQ(codes.MissingCode, "12345678901234567890");
  EXPECT_EQ(codes.LowBound, "-5");
  EXPECT_EQ(codes.HighBound, "abcdefghijklmnopqrst");
  EXPECT_EQ(codes.SharedLabelsIndex, -1);
  EXPECT_EQ(codes.Label, "");

  // Without a line: defaults; names are cut to 10 characters.
  EXPECT_EQ(list[3].MissingCode, "");
  EXPECT_EQ(list[3].MissingAboveHigh, 1);
  EXPECT_EQ(list[4].Name, "LONGERNAME");
  // IndexOfVariable looks up the stored name, which is already cut, so the full twelve-character
  // name no longer matches.
  EXPECT_EQ(list.IndexOfVariable("LONGERNAME"), 4);
  EXPECT_EQ(list.IndexOfVariable("LONGERNAME12"), -1);
  EXPECT_EQ(list.IndexOfVariable("age"), -1);  // exact, as the ".STR" lines
}

// SCORE sets the below-low flag to 0 and the above-high flag to 1; RANGE sets both to 0. With a
// flag of 0 only the bound itself is missing, so RANGE's -2.5 is missing but -100 is valid.
// SCORE's flag 1 makes both its high bound 10 and 11 missing. "1.5E3" is read as 1500.
TEST_F(HostMetadata, MissingCodesAndBounds) {
  WriteStr({
      "1111111",
      "AGE\t1\t0\t2\t0\t99\t\t\t\t\t\t\t\tAge in years",
      Line({"SCORE", "1", "0", "2", "0", "", "0", "0", "1", "10"}),
      Line({"RANGE", "1", "0", "2", "0", "-9", "0", "-2.5", "0", "1.5E3"}),
  });
  VariableInfoList list;
  list.LoadVariableInfo(data, {"AGE", "SCORE", "RANGE"});
  struct Case {
    int var;
    double x;
    bool missing;
  };
  // AGE shows that MissingValue and -214748364 count as missing beside the variable's own code 99,
  // while 98 and 0 do not.
  const Case cases[] = {
      {0, 99, true}, {0, MissingValue, true}, {0, -214748364, true}, {0, 98, false}, {0, 0, false},
      // Default bounds: the bounds themselves and anything beyond.
      {0, -1.6e307, true}, {0, 1.7e308, true}, {0, -1e308, true}, {0, -1.5e307, false}, {0, 1e308, false},
      // Low bound 0 without "below is missing": -5 valid, 0 missing.
      {1, -5, false}, {1, 0, true}, {1, 5, false}, {1, 10, true}, {1, 11, true},
      {2, -9, true}, {2, -100, false}, {2, -2.5, true}, {2, 1500, true}, {2, 1e6, false}, {2, 1499.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "var " << c.var << " x " << c.x);
    EXPECT_EQ(list.IsMissingValue(c.var, c.x), c.missing);
  }
  // A position outside the list has the defaults of a variable without
  // description.
  EXPECT_TRUE(list.IsMissingValue(-1, MissingValue));
  // 99 is AGE's code, but position 3 lies past the three loaded variables, so 99 is valid there.
  EXPECT_FALSE(list.IsMissingValue(3, 99));
}

TEST_F(HostMetadata, VariableIndexIsNotHeldInOneByte) {
  Strings lines = {"1111111"};
  Strings fields;
  // Variable i gets missing code 1000 + i, so each code identifies its variable. Since 299 = 256 +
  // 43, an index kept in eight bits would land on V43, whose code is 1043.
  for (int i = 0; i < 300; ++i) {
    fields.push_back("V" + std::to_string(i));
    lines.push_back(Line({fields.back(), "1", "0", "2", "0", std::to_string(1000 + i)}));
  }
  WriteStr(lines);
  VariableInfoList list;
  list.LoadVariableInfo(data, fields);
  EXPECT_TRUE(list.IsMissingValue(299, 1299));
  EXPECT_FALSE(list.IsMissingValue(299, 1043));  // the code of variable 299 mod 256
  EXPECT_TRUE(list.IsMissingValue(43, 1043));
}

TEST_F(HostMetadata, BadStrInputLoadsWhatItCanAndSaysWhatItSkipped) {
  WriteStr({
      "1111111",
      Line({"A", "1", "0", "2", "x2", "7", "1", "", "1", "", "-1", "0", "0", "Label A"}),
      Line({"B", "1", "0", "2", "0", "8", "maybe", "", "1", "", "9x", "300"}),
      "C\t1\t\xff\x81\x90",  // odd bytes, too few fields
      Line({"D", "1", "0", "2", "1", "9", "1", "", "1", "", "-1", "0", "0", "Label D"}),
  });
  VariableInfoList list;
  Strings skipped = list.LoadVariableInfo(data, {"A", "B", "C", "D"});
  ASSERT_EQ(list.Count(), 4);
  // The bad number keeps its default; everything else of the line and every
  // later variable is read.
  EXPECT_EQ(list[0].Decimals, 0);
  EXPECT_EQ(list[0].MissingCode, "7");
  EXPECT_EQ(list[0].Label, "Label A");
  EXPECT_EQ(list[1].MissingCode, "8");
  EXPECT_EQ(list[1].MissingBelowLow, 1);
  EXPECT_EQ(list[1].SharedLabelsIndex, -1);
  EXPECT_EQ(list[1].Flag12, 0);
  EXPECT_EQ(list[2].MissingCode, "");
  EXPECT_EQ(list[3].Decimals, 1);
  EXPECT_EQ(list[3].MissingCode, "9");
  EXPECT_EQ(list[3].Label, "Label D");
  EXPECT_EQ(skipped, (Strings{
                         "SURVEY.STR line 2 (A): field 5 \"x2\" is not an integer; ignored",
                         "SURVEY.STR line 3 (B): field 7 \"maybe\" is not an integer; ignored",
                         "SURVEY.STR line 3 (B): field 11 \"9x\" is not an integer; ignored",
                         "SURVEY.STR line 3 (B): field 12 \"300\" is not in range; ignored",
                     }));

  test::ScriptedUiServices ui;
  // ShowSkippedVariableInfo puts all the messages into one showing and shows nothing for an empty
  // list.
  ShowSkippedVariableInfo(ui, skipped);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(ui.Saw("field 12 \"300\""));
  ShowSkippedVariableInfo(ui, {});
  EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(HostMetadata, FilesAreFoundRegardlessOfCaseAndMissingFilesGiveDefaults) {
  VariableInfoList list;
  // Neither companion file exists yet: the variable still gets an entry with defaults and no
  // message. The files written later use other letter cases and are still found from SURVEY.DBF's
  // path.
  EXPECT_TRUE(list.LoadVariableInfo(data, {"SEX"}).empty());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Name, "SEX");
  EXPECT_TRUE(list[0].ValueLabels.empty());

  tf.Write("survey.str", Crlf({"1111111", "SEX\t1\t0\t2\t0\t9"}));
  // A block header gives the variable name and how many label lines follow; "X\t0" starts an empty
  // block after SEX's one label.
  tf.Write("Survey.Vlb", Crlf({"SEX\t1", "1 = 'Male'", "X\t0"}));
  list.LoadVariableInfo(data, {"SEX"});
  ASSERT_EQ(list.Count(), 1);  // reloading empties the list first
  EXPECT_EQ(list[0].MissingCode, "9");
  EXPECT_EQ(list[0].ValueLabels, (Strings{"1 = 'Male'"}));
}

TEST_F(HostMetadata, ValueLabels) {
  // Field 11 indexes the described variables from 0 in ".STR" order, so 0 is SEX and 1 is Q1.
  // Index 40 names no variable, which is reported and leaves Q4 without labels. CITY has no fields
  // past its name.
  WriteStr({
      "1111111",
      Line({"SEX", "1", "0", "2", "0", "9"}),
      Line({"Q1", "1", "0", "2", "0", "", "1", "", "1", "", "-1"}),
      Line({"Q2", "1", "0", "2", "0", "", "1", "", "1", "", "1"}),  // uses the labels of Q1 (line 2)
      Line({"Q3", "1", "0", "2", "0", "", "1", "", "1", "", "0"}),  // uses SEX
      Line({"Q4", "1", "0", "2", "0", "", "1", "", "1", "", "40"}),  // no such variable
      Line({"CITY"}),
  });
  WriteVlb(Crlf({
      "SEX\t2",
      "1 = 'Male'",
      "2 = 'Female'",
      "Q1\t3",
      "1 = 'Yes'",
      "2.50 = 'Maybe = perhaps'",
      "3 = No quotes",
      "Q2\t1",  // never read: Q2 shares Q1's labels
      "9 = 'Other'",
      "CITY\t2",
      "P = 'Paris'",
      "1 = 'One'",
  }));
  VariableInfoList list;
  Strings skipped = list.LoadVariableInfo(data, {"SEX", "Q1", "Q2", "Q3", "Q4", "CITY", "NOLABELS"});
  EXPECT_EQ(skipped, (Strings{"Q4: shares the value labels of variable 40, which the .STR file does not describe"}));
  EXPECT_EQ(list[2].ValueLabels, list[1].ValueLabels);
  EXPECT_EQ(list[3].ValueLabels, list[0].ValueLabels);
  EXPECT_TRUE(list[4].ValueLabels.empty());

  struct LabelCase {
    const char* var;
    const char* value;
    const char* label;
  };
  // ValueLabelText compares values as numbers, so "1.0" and " 2 " match "1" and "2", and "2.5"
  // matches "2.50". It cuts a label line at its first " = " and drops surrounding single quotes
  // when present. -1.66E308 and -214748364 give "Missing" for any variable the list knows, with or
  // without labels. Any other unmatched input comes back as given: text that is not a number, an
  // unknown variable, or a name in the wrong case.
  const LabelCase labels[] = {
      {"SEX", "1", "Male"},
      {"SEX", "1.0", "Male"},
      {"SEX", " 2 ", "Female"},
      {"SEX", "3", "3"},
      {"SEX", "-1.66E308", "Missing"},
      {"SEX", "-214748364", "Missing"},
      {"SEX", "9", "9"},  // a missing code is not labelled "Missing"
      {"SEX", "abc", "abc"},
      {"Q2", "2.5", "Maybe = perhaps"},
      {"Q3", "2", "Female"},
      {"Q1", "3", "No quotes"},
      // A label value that is not a number stops the search.
      {"CITY", "1", "1"},
      {"NOLABELS", "-1.66E308", "Missing"},
      {"NOLABELS", "5", "5"},
      {"UNKNOWN", "-1.66E308", "-1.66E308"},
      {"sex", "1", "1"},
  };
  for (const auto& c : labels) {
    SCOPED_TRACE(std::string(c.var) + " " + c.value);
    EXPECT_EQ(list.ValueLabelText(c.value, c.var), c.label);
  }

  // ValueOfLabel goes the other way and does not match "male" to "Male". A number comes back as
  // "2.5" although the file writes "2.50", while a value that is not a number, such as CITY's "P",
  // is returned as written. An unmatched label returns the label itself.
  const LabelCase values[] = {
      {"SEX", "2", "Female"},       {"SEX", "1", "Male"},          {"SEX", "-1.66E308", "Missing"},
      {"SEX", "male", "male"},      {"Q2", "2.5", "Maybe = perhaps"}, {"Q1", "3", "No quotes"},
      {"CITY", "P", "Paris"},       {"UNKNOWN", "Male", "Male"},
  };
  for (const auto& c : values) {
    SCOPED_TRACE(std::string(c.var) + " " + c.label);
    EXPECT_EQ(list.ValueOfLabel(c.label, c.var), c.value);
  }

  // GetValueLabels replaces the vector's contents. With true it gives only the label texts; with
  // false it gives "value TAB label", keeping the value as written, so "2.50" stays. An unknown
  // variable leaves out untouched, still holding Q1's labels.
  Strings out = {"old"};
  list.GetValueLabels("SEX", out, false);
  EXPECT_EQ(out, (Strings{"1\tMale", "2\tFemale"}));
  list.GetValueLabels("Q1", out, true);
  EXPECT_EQ(out, (Strings{"Yes", "Maybe = perhaps", "No quotes"}));
  list.GetValueLabels("Q1", out, false);
  EXPECT_EQ(out, (Strings{"1\tYes", "2.50\tMaybe = perhaps", "3\tNo quotes"}));
  list.GetValueLabels("UNKNOWN", out, true);
  EXPECT_EQ(out, (Strings{"1\tYes", "2.50\tMaybe = perhaps", "3\tNo quotes"}));
}

TEST_F(HostMetadata, TruncatedAndMalformedVlbBlocks) {
  struct Case {
    const char* name;
    std::string vlb;
    Strings labels;
    Strings skipped;
  };
  // A block that announces more labels than remain keeps those present and reports the header's
  // line with both counts. A header with nothing after it, a zero count and a later duplicate
  // header produce no message. A count that is not a number gives no labels and one message.
  const Case cases[] = {
      {"last block longer than the file", Crlf({"A\t1", "1 = 'x'", "SEX\t5", "1 = 'Male'", "2 = 'Female'"}),
       {"1 = 'Male'", "2 = 'Female'"},
       {"SURVEY.VLB line 3: SEX announces 5 value labels, the file ends after 2"}},
      {"last block, no final line end", "SEX\t2\r\n1 = 'Male'", {"1 = 'Male'"},
       {"SURVEY.VLB line 1: SEX announces 2 value labels, the file ends after 1"}},
      {"header as the last line", Crlf({"A\t1", "1 = 'x'", "SEX\t2"}), {}, {}},
      {"one line only", Crlf({"SEX\t0"}), {}, {}},
      {"count not a number", Crlf({"SEX\ttwo", "1 = 'Male'"}), {},
       {"SURVEY.VLB line 1: count \"two\" of SEX is not a number; no labels"}},
      {"count zero", Crlf({"SEX\t0", "1 = 'Male'"}), {}, {}},
      {"first header wins", Crlf({"SEX\t1", "1 = 'M'", "SEX\t1", "1 = 'Male'"}), {"1 = 'M'"}, {}},
      {"labels copied unchanged", Crlf({"SEX\t2", "1 = 'Male'\xe9", "weird\tline"}), {"1 = 'Male'\xe9", "weird\tline"},
       {}},
      {"LF line ends", "X\t1\n1 = 'a'\nSEX\t1\n2 = 'F'\n", {"2 = 'F'"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // WriteVlb overwrites the previous case's file, and a fresh list per case keeps each file's
    // result separate.
    WriteVlb(c.vlb);
    VariableInfoList list;
    Strings skipped = list.LoadVariableInfo(data, {"SEX"});
    EXPECT_EQ(list[0].ValueLabels, c.labels);
    EXPECT_EQ(skipped, c.skipped);
  }
}

TEST_F(HostMetadata, AddVariableInfoFromAnotherDataFile) {
  tf.Write("other/CASES.STR", Crlf({"1111111", "ID\t1\t0\t2\t0\t0", "NAME\t1\t0\t2\t0\t\t1\t\t1\t\t0\t0\t0\tCase name"}));
  tf.Write("other/CASES.VLB", Crlf({"ID\t1", "1 = 'First'", "X\t0"}));
  VariableInfoList list;
  list.LoadVariableInfo(data, {"SEX"});
  // AddVariableInfoFrom finds CASES.STR and CASES.VLB beside the given table path, whatever its
  // letter case, and appends one variable to the loaded list. NAME's shared index 0 points at ID,
  // the first variable line of the other ".STR", so the labels come from the other ".VLB". A name
  // with no line there is still appended, with defaults.
  EXPECT_TRUE(list.AddVariableInfoFrom(tf.root() / "other" / "cases.dbf", "NAME").empty());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1].Name, "NAME");
  EXPECT_EQ(list[1].Label, "Case name");
  EXPECT_EQ(list[1].ValueLabels, (Strings{"1 = 'First'"}));  // shared with ID, line 1
  EXPECT_EQ(list.ValueLabelText("1", "NAME"), "First");
  list.AddVariableInfoFrom(tf.root() / "other" / "CASES.DBF", "NOLINE");
  EXPECT_EQ(list.IndexOfVariable("NOLINE"), 2);
}

TEST_F(HostMetadata, LinesWeAppendReadBackExactly) {
  // StrCountLine writes decimals 0 and empty bounds. StrPercentLine writes field 4 as 5 and
  // decimals 2, and with true adds four TABs after the label.
  EXPECT_EQ(StrCountLine("FREQ_A", "Count of A"), "FREQ_A\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tCount of A");
  EXPECT_EQ(StrPercentLine("PCT_A", "Percent of A", true),
            "PCT_A\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\tPercent of A\t\t\t\t");
  // AppendStrLines creates the absent ".STR", putting its header line first.
  AppendStrLines(data, {StrCountLine("FREQ_A", "Count of A")});
  EXPECT_EQ(test::ReadBytes(tf.root() / "SURVEY.STR"),
            "1111111\r\nFREQ_A\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tCount of A\r\n");

  // Appending keeps the host's bytes, adding a line end it lacked.
  tf.Write("SURVEY.VLB", "SEX\t1\n1 = 'Male'");
  AppendVlbLines(data, VlbBlock("PRED", {"1 = 'Yes'", "2 = 'No'"}));
  EXPECT_EQ(test::ReadBytes(tf.root() / "SURVEY.VLB"), "SEX\t1\n1 = 'Male'\r\nPRED\t2\r\n1 = 'Yes'\r\n2 = 'No'\r\n");
  AppendStrLines(data, {StrPercentLine("PRED", "Prediction", true)});

  VariableInfoList list;
  // Loading back shows each appended line parses without a message. PRED takes decimals 2 from the
  // percent line and its labels from the block that VlbBlock headed with a count of 2.
  EXPECT_TRUE(list.LoadVariableInfo(data, {"FREQ_A", "PRED", "SEX"}).empty());
  EXPECT_EQ(list[0].Label, "Count of A");
  EXPECT_EQ(list[1].Decimals, 2);
  EXPECT_EQ(list[1].Label, "Prediction\t\t\t\t");
  EXPECT_EQ(list.ValueLabelText("2", "PRED"), "No");
  EXPECT_EQ(list.ValueLabelText("1", "SEX"), "Male");
}

// ---------------------------------------------------------------------------

TEST(HostNumbers, ParseWithPointWhateverTheLocale) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // ParseHostNumber accepts a decimal point, an optional sign, surrounding spaces and an exponent.
  // It returns nullopt for empty or blank text, a comma, inf, nan, hex, a dangling exponent, an
  // out-of-range value or trailing characters.
  const Case cases[] = {
      {"1", 1.0},           {" -2.5 ", -2.5},      {"+3", 3.0},         {"1.", 1.0},        {".5", 0.5},
      {"-1.66E308", -1.66e308}, {"1e3", 1000.0},   {"99", 99.0},
      {"", std::nullopt},   {"  ", std::nullopt},  {"1,5", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1e", std::nullopt}, {"-", std::nullopt},
      {".", std::nullopt},  {"1 2", std::nullopt}, {"1e999", std::nullopt}, {"12abc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHostNumber(c.text), c.value);
  }
}

TEST(HostFieldNames, MakeFieldName) {
  struct Case {
    const char* in;
    const char* out;
    bool valid;
  };
  // MakeFieldName cuts the name to 10 characters and replaces each later character that is not an
  // upper-case letter, digit or underscore with "_". It returns false when the first character is
  // not an upper-case letter, and leaves that character in place.
  const Case cases[] = {
      {"FREQ_OF_A-B C", "FREQ_OF_A_", true},
      {"PCT", "PCT", true},
      {"A1B2C3D4E5F6", "A1B2C3D4E5", true},
      {"Abc", "A__", true},  // lower case is replaced too
      {"1ABC", "1ABC", false},
      {"_X", "_X", false},
      {"", "", false},
      {"\xc9T\xc9", "\xc9T_", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string name = c.in;
    EXPECT_EQ(MakeFieldName(name), c.valid);
    EXPECT_EQ(name, c.out);
  }
}

// ---------------------------------------------------------------------------
// Valid cases, read through the record interface.

class FakeRecords : public XbaseRecord {
 public:
  // An in-memory table behind the XbaseRecord interface, so CrossValueCheck can be driven record
  // by record without a file.
  Strings names;
  std::vector<XFieldKind> kinds;
  // rows[current] is the record being read; FieldValue throws std::out_of_range for a row or field
  // past the end.
  std::vector<std::vector<XValue>> rows;  // rows[record][field]
  // Counts from 0, while RecNo reports current + 1.
  size_t current = 0;
  int unreadable = -1;  // a field whose reading fails

  // Upper-cases both sides with cp1252::ToUpper, so "sex" from the command line finds SEX; the
  // first match wins.
  std::optional<int> FieldIndex(std::string_view name) const override {
    for (size_t i = 0; i < names.size(); ++i)
      if (cp1252::ToUpper(names[i]) == cp1252::ToUpper(name)) return static_cast<int>(i);
    return std::nullopt;
  }
  XFieldKind FieldKind(int f) const override { return kinds.at(static_cast<size_t>(f)); }
  // Every field reports width 40 and 0 decimals, whatever its kind.
  int FieldWidth(int) const override { return 40; }
  int FieldDecimals(int) const override { return 0; }
  XValue FieldValue(int f) const override {
    if (f == unreadable) throw std::runtime_error("cannot read");
    return rows.at(current).at(static_cast<size_t>(f));
  }
  uint32_t RecNo() const override { return static_cast<uint32_t>(current + 1); }
  bool Deleted() const override { return false; }
};

// SEX is numeric with missing code 9. CODE is character, so its text is checked against the
// description only when it reads as a number; "abc" and "1,5" do not, and so they pass. Blank
// values fail, and spaces around " -9 " are ignored. CODE's above-high flag 1 makes both 100 and
// 150 missing. The 29-character text reads as 1e28, above 100. Text of 30 or more characters is
// not compared and passes.
TEST_F(HostMetadata, CaseHasValidCrossValues) {
  // "sex" on the command line, field SEX, missing code 9; CODE is a
  // character variable with code -9 and the values above 100 missing.
  WriteStr({"1111111", Line({"SEX", "1", "0", "2", "0", "9"}),
            Line({"CODE", "1", "0", "2", "0", "-9", "0", "", "1", "100"})});
  FakeRecords table;
  table.names = {"TEXT", "SEX", "CODE"};
  table.kinds = {XFieldKind::Memo, XFieldKind::Numeric, XFieldKind::Character};
  struct Case {
    XValue sex;
    std::string code;
    bool valid;
  };
  const Case cases[] = {
      {XValue::Num(1), "1", true},
      {XValue::Num(9), "1", false},  // SEX's missing code
      {XValue::Num(MissingInteger), "1", false},
      {XValue{}, "1", false},            // blank numeric
      {XValue::Num(2), "  ", false},     // blank text
      {XValue::Num(2), " -9 ", false},   // CODE's missing code
      {XValue::Num(2), "100", false},    // the high bound itself
      {XValue::Num(2), "150", false},    // beyond it
      {XValue::Num(2), "50", true},
      {XValue::Num(2), "abc", true},     // text values of a character variable
      {XValue::Num(2), "1,5", true},
      {XValue::Num(2), "-1.66E308", false},
      {XValue::Num(2), "1" + std::string(28, '0'), false},  // 29 characters: tested
      {XValue::Num(2), "1" + std::string(29, '0'), true},   // 30 characters: never tested
      {XValue::Num(2), "1" + std::string(34, '0'), true},   // 35 characters
  };
  // Each row holds TEXT, SEX and CODE in field order; table.current picks the case.
  for (const auto& c : cases) table.rows.push_back({XValue::Char("t"), c.sex, XValue::Char(c.code)});

  HostCommandLine cl = HostCommandLine::Parse({"SURVEY.DBF", "text", "/", "sex", "code"});
  ASSERT_EQ(cl.ResolveVariables(table.names), "");
  VariableInfoList list;
  list.LoadVariableInfo(data, table.names);
  // check treats missing values as invalid, while includeMissing accepts every case.
  CrossValueCheck check(table, list, cl.CrossVariables, false);
  CrossValueCheck includeMissing(table, list, cl.CrossVariables, true);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i << " code \"" << cases[i].code << "\"");
    table.current = i;
    EXPECT_EQ(check.CaseHasValidCrossValues(), cases[i].valid);
    EXPECT_TRUE(includeMissing.CaseHasValidCrossValues());
  }

  // A field that cannot be read counts as empty.
  table.current = 0;
  // Field 2 is CODE; reading it throws, and the check counts the case as invalid rather than
  // passing the error on.
  table.unreadable = 2;
  EXPECT_FALSE(check.CaseHasValidCrossValues());
}

TEST(HostRecordCount, PanelTextAndHint) {
  // ShowRecordCount takes the shown and total counts, whether a filter applies, and two condition
  // texts. With the flag false the conditions are ignored; with it true the non-empty ones are
  // joined by " & " inside brackets. The hint is the text with one space added on each side.
  RecordCountPanel p = ShowRecordCount(12, 20, false, "SEX=1", "");
  EXPECT_EQ(p.text, "12/20 records");
  EXPECT_EQ(p.hint, " 12/20 records ");
  p = ShowRecordCount(12, 20, true, "SEX=1", "");
  EXPECT_EQ(p.text, "12/20 records (SEX=1)");
  p = ShowRecordCount(3, 20, true, "", "HAPPY");
  EXPECT_EQ(p.text, "3/20 records (HAPPY)");
  p = ShowRecordCount(2, 20, true, "SEX=1", "HAPPY OR SAD");
  EXPECT_EQ(p.text, "2/20 records (SEX=1 & HAPPY OR SAD)");
  EXPECT_EQ(p.hint, " 2/20 records (SEX=1 & HAPPY OR SAD) ");
  // A cleared filter (an empty condition applied) has nothing to bracket.
  p = ShowRecordCount(20, 20, true, "", "");
  EXPECT_EQ(p.text, "20/20 records");
  EXPECT_EQ(p.hint, " 20/20 records ");
}

}  // namespace
}  // namespace lexi
