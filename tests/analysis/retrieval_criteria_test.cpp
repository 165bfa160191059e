// The keyword retrieval dialog's rules: the operators by field type, the
// filter expressions of every operator (each compiled by the data layer's
// evaluator and run on a small table), the control states of CheckButtons
// and the pieces of the retrieval request.
#include <gtest/gtest.h>

#include <set>

#include "analysis/RetrievalCriteria.h"
#include "platform/DbfTable.h"
#include "platform/XbaseExpr.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace retrieval_criteria_test {

using Texts = std::vector<std::string>;
using Records = std::set<uint32_t>;

// NAME C, SEX N (labels 1 Men, 2 Women), AGE N, OK L, WHEN D; record 3 has
// a blank age and date, record 4 an empty name.
class FilterTable : public ::testing::Test {
 protected:
  // Builds the table through Create, closes it and reopens it with Open, so every case reads the
  // records as they were stored. The reopened table is the one Matching walks.
  void SetUp() override {
    const auto path = dirs.root() / "PEOPLE.DBF";
    auto t = DbfTable::Create(path, {{"NAME", 'C', 20, 0},
                                     {"SEX", 'N', 1, 0},
                                     {"AGE", 'N', 3, 0},
                                     {"OK", 'L', 1, 0},
                                     {"WHEN", 'D', 8, 0}});
    struct Row {
      const char *name, *sex, *age, *ok, *when;
    };
    // Record 1's name holds an apostrophe and record 2's holds double quotes, so the "contains"
    // cases must pick the other quote to delimit the value.
    const Row rows[] = {{"don't stop", "1", "30", "T", "20240105"},
                        {"say \"hi\"", "2", "45", "F", "20231231"},
                        {"plain", "2", "", "T", ""},
                        {"", "1", "60", "F", "20240201"}};
    for (const Row& r : rows) {
      t->Append();
      t->SetString(0, r.name);
      t->SetString(1, r.sex);
      // A blank age or date is stored with SetNull, not as text. The "is empty" cases depend on
      // this, for example WHEN is empty gives {3} and AGE is not empty gives {1, 2, 4}.
      if (*r.age) t->SetString(2, r.age); else t->SetNull(2);
      t->SetString(3, r.ok);
      if (*r.when) t->SetString(4, r.when); else t->SetNull(4);
      t->Post();
    }
    t->Close();
    table = DbfTable::Open(path);
  }

  // Compiles the filter against the table's field record and fails the case unless the result is
  // logical. It then visits records 1 to RecordCount, since records are numbered from 1, and
  // returns those the expression holds for.
  Records Matching(const std::string& filter) {
    const XbaseExpr e = XbaseExpr::Compile(filter, table->FieldRecord());
    EXPECT_TRUE(e.IsLogical()) << filter;
    Records out;
    for (uint32_t r = 1; r <= table->RecordCount(); ++r)
      if (e.Holds(table->GoTo(r))) out.insert(r);
    return out;
  }

  test::TestFolders dirs;
  std::unique_ptr<DbfTable> table;
};

struct FilterCase {
  FilterCriterion criterion;
  std::string expression;
  Records records;
};

TEST_F(FilterTable, EveryOperatorWritesItsConditionAndFiltersTheRecords) {
  // op builds a criterion without value labels. labels builds a SEX criterion with the labels flag
  // set and a list of codes. The Value "x" never appears in the expected expressions, which are
  // written from the codes alone.
  auto op = [](const char* var, const char* o, const char* v) { return FilterCriterion{var, o, v, false, {}}; };
  auto labels = [](const char* o, Texts values) { return FilterCriterion{"SEX", o, "x", true, std::move(values)}; };
  // With an empty joining word, every expected expression starts with two spaces. The blank age of
  // record 3 counts as "does not equal 45", giving {1, 3, 4}, but it is neither greater nor lower
  // than 40, so those cases give {2, 4} and {1}.
  const FilterCase cases[] = {
      {op("NAME", "contains", "plain"), "  ('plain' $ TRIM(NAME))", {3}},
      // A value holding "'" is delimited by '"', one holding '"' by "'".
      {op("NAME", "contains", "don't"), "  (\"don't\" $ TRIM(NAME))", {1}},
      {op("NAME", "contains", "\"hi\""), "  ('\"hi\"' $ TRIM(NAME))", {2}},
      {op("NAME", "does not contain", "o"), "  (Not('o' $ TRIM(NAME)))", {2, 3, 4}},
      {op("NAME", "does not contain", "don't"), "  (Not(\"don't\" $ TRIM(NAME)))", {2, 3, 4}},
      {op("NAME", "is empty", ""), "  (EMPTY(NAME))", {4}},
      {op("NAME", "is not empty", ""), "  (NOT EMPTY(NAME))", {1, 2, 3}},
      {op("OK", "is true", "is true"), "  (OK)", {1, 3}},
      {op("OK", "is false", "is false"), "  (Not OK)", {2, 4}},
      {op("WHEN", "equals", "STOD('20240105')"), "  (WHEN = STOD('20240105'))", {1}},
      {op("WHEN", "is greater than", "STOD('20231231')"), "  (WHEN > STOD('20231231'))", {1, 4}},
      {op("WHEN", "is lower or equal to", "STOD('20231231')"), "  (WHEN <= STOD('20231231'))", {2}},
      {op("WHEN", "is empty", ""), "  (EMPTY(WHEN))", {3}},
      {op("AGE", "equals", "45"), "  (AGE = 45)", {2}},
      {op("AGE", "does not equal", "45"), "  (AGE <> 45)", {1, 3, 4}},
      {op("AGE", "is greater than", "40"), "  (AGE > 40)", {2, 4}},
      {op("AGE", "is lower than", "40"), "  (AGE < 40)", {1}},
      {op("AGE", "is greater or equal to", "45"), "  (AGE >= 45)", {2, 4}},
      {op("AGE", "is lower or equal to", "45"), "  (AGE <= 45)", {1, 2}},
      {op("AGE", "is not empty", ""), "  (NOT EMPTY(AGE))", {1, 2, 4}},
      // The value labels: one label, two joined by OR and wrapped, and
      // "does not equal" with NOT in front.
      {labels("equals", {"2"}), "  (SEX = 2)", {2, 3}},
      {labels("equals", {"1", "2"}), "  ((SEX = 1) OR (SEX = 2))", {1, 2, 3, 4}},
      {labels("does not equal", {"2"}), "  NOT (SEX = 2)", {1, 4}},
      {labels("does not equal", {"1", "2"}), "  NOT ((SEX = 1) OR (SEX = 2))", {}},
  };
  // Each case checks both the written text and, through the evaluator, the records it selects. The
  // trace names the case that failed.
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.criterion.Variable + " " + c.criterion.Operator + " " + c.criterion.Value);
    const std::string e = BuildFilterExpression(c.criterion, "");
    EXPECT_EQ(e, c.expression);
    EXPECT_EQ(Matching(e), c.records);
  }
}

TEST_F(FilterTable, TheSecondCriterionJoinsOnlyAfterACompleteFirst) {
  const FilterCriterion women{"SEX", "equals", "Women", true, {"2"}};
  const FilterCriterion ok{"OK", "is true", "is true", false, {}};
  // kNoVariable stands for a criterion with no variable chosen. noValue has an operator that needs
  // a value but none is given, so it is incomplete.
  const FilterCriterion none{kNoVariable, "", "", false, {}};
  const FilterCriterion noValue{"AGE", "equals", "", false, {}};
  EXPECT_EQ(VariableFilterOf(women, ok, "AND"), "  (SEX = 2) AND (OK)");
  // AND keeps only record 3, the one woman with OK true. OR also keeps record 1 (OK true) and
  // record 2 (SEX 2), giving {1, 2, 3}.
  EXPECT_EQ(Matching(VariableFilterOf(women, ok, "AND")), (Records{3}));
  EXPECT_EQ(Matching(VariableFilterOf(women, ok, "OR")), (Records{1, 2, 3}));
  EXPECT_EQ(VariableFilterOf(none, ok, "AND"), "");
  EXPECT_EQ(VariableFilterOf(noValue, ok, "AND"), "");
  // An incomplete second criterion is dropped and the first is written alone, still with its
  // two-space prefix.
  EXPECT_EQ(VariableFilterOf(women, noValue, "AND"), "  (SEX = 2)");
  // An unknown operator writes nothing.
  EXPECT_EQ(BuildFilterExpression({"AGE", "is near", "3", false, {}}, "AND"), "");
}

// "it's \"x\"" holds both quote kinds, so neither delimiter can enclose it. Both text operators
// must throw RetrievalFilterError, and its message must mention both kinds of quotes.
TEST(RetrievalCriteria, AValueWithBothQuotesIsRefusedWithAMessage) {
  for (const char* op : {"contains", "does not contain"}) {
    try {
      BuildFilterExpression({"NAME", op, "it's \"x\"", false, {}}, "");
      // Reached only when no exception was thrown.
      FAIL() << op;
    } catch (const RetrievalFilterError& e) {
      EXPECT_NE(std::string(e.what()).find("both kinds of quotes"), std::string::npos);
    }
  }
}

// The labels flag narrows only Other fields, dropping the four comparisons. DateTime with labels
// still gets all eight operators in this order.
TEST(RetrievalCriteria, OperatorsAndEditorsByFieldType) {
  const Texts ordered = {"equals", "does not equal", "is greater than", "is lower than",
                         "is greater or equal to", "is lower or equal to", "is empty", "is not empty"};
  EXPECT_EQ(CriterionOperators(CriterionFieldKind::Text, false),
            (Texts{"contains", "does not contain", "is empty", "is not empty"}));
  EXPECT_EQ(CriterionOperators(CriterionFieldKind::Boolean, false), (Texts{"is true", "is false"}));
  EXPECT_EQ(CriterionOperators(CriterionFieldKind::DateTime, true), ordered);
  EXPECT_EQ(CriterionOperators(CriterionFieldKind::Other, false), ordered);
  EXPECT_EQ(CriterionOperators(CriterionFieldKind::Other, true),
            (Texts{"equals", "does not equal", "is empty", "is not empty"}));

  struct EditorCase {
    DbfFieldClass field;
    bool labels;
    const char* op;
    ValueEditor editor;
  };
  // A text field gets a value box even with labels, and a date field gets a date picker even with
  // no operator. A labelled SmallInt gets the label list for "equals". Booleans and the empty
  // tests get no editor.
  const EditorCase editors[] = {
      {DbfFieldClass::String, true, "contains", ValueEditor::ValueBox},
      {DbfFieldClass::Boolean, false, "is true", ValueEditor::None},
      {DbfFieldClass::Date, false, "equals", ValueEditor::DatePicker},
      {DbfFieldClass::DateTime, false, "", ValueEditor::DatePicker},
      {DbfFieldClass::SmallInt, true, "equals", ValueEditor::LabelList},
      {DbfFieldClass::Float, false, "equals", ValueEditor::ValueBox},
      {DbfFieldClass::SmallInt, true, "is not empty", ValueEditor::None},
      {DbfFieldClass::String, false, "is empty", ValueEditor::None},
  };
  for (const EditorCase& e : editors)
    EXPECT_EQ(CriterionEditor(true, CriterionFieldKindOf(e.field), e.labels, e.op), e.editor) << e.op;
  // With the first argument false, no editor is given even for a text "contains".
  EXPECT_EQ(CriterionEditor(false, CriterionFieldKind::Text, false, "contains"), ValueEditor::None);
  EXPECT_FALSE(IsRetrievalVariable(DbfFieldClass::Memo));
  EXPECT_FALSE(IsRetrievalVariable(DbfFieldClass::Blob));
  EXPECT_TRUE(IsRetrievalVariable(DbfFieldClass::Double));
}

TEST(RetrievalCriteria, ValueTexts) {
  // The caption is the text between the first two single quotes. A doubled quote is not read as
  // one quote, so "Don''t know" yields "Don", and a line without quotes yields "".
  EXPECT_EQ(ValueLabelCaption("2 = 'Women'"), "Women");
  EXPECT_EQ(ValueLabelCaption("3 = 'Don''t know'"), "Don");
  EXPECT_EQ(ValueLabelCaption("4 = no quotes"), "");
  // Month and day are zero-padded to eight digits: 2024, 1, 5 becomes '20240105' inside STOD.
  EXPECT_EQ(DateCriterionValue(2024, 1, 5), "STOD('20240105')");
  // The enclosing brackets are removed, and an empty input gives an empty value.
  EXPECT_EQ(CheckedLabelsValue("[Men,Women]"), "Men,Women");
  EXPECT_EQ(CheckedLabelsValue(""), "");
}

// The expected outputs of CheckButtons for one state. SecondVisible is compared with the state's
// IsSecond rather than stored here.
struct ButtonsCase {
  const char* name;
  RetrievalControlState state;
  bool search, keywordsVisible, tag2, theBooleanEnabled, toOr;
  int spinMax, spinValue, spin2Max;
};

TEST(RetrievalCriteria, CheckButtonsStates) {
  // Sets only the keyword and spin fields these cases vary. The criteria and row fields keep their
  // defaults.
  auto state = [](RetrieveIfItem ifItem, int checked, int spin, bool second, int checked2) {
    RetrievalControlState s;
    s.RetrieveIf = ifItem;
    s.CheckedKeywords = checked;
    s.SpinNbCat = spin;
    s.IsSecond = second;
    s.CheckedKeywords2 = checked2;
    return s;
  };
  using R = RetrieveIfItem;
  // The spin maximum is the checked count, clamped between 1 and 9: 0 checked gives 1, 2 gives 2
  // (lowering a spin of 5), 12 gives 9. NoKeyword enables search with nothing checked and hides
  // the list. A visible second criterion with nothing checked disables search. NoKeyword combined
  // with it disables the boolean and sets it to OR.
  const ButtonsCase cases[] = {
      {"nothing checked", state(R::IncludeAtLeast, 0, 1, false, 0), false, true, false, true, false, 1, 1, 1},
      {"spin lowered to the checked count", state(R::IncludeAtLeast, 2, 5, false, 0), true, true, false, true, false,
       2, 2, 1},
      {"at most 9", state(R::IncludeAtLeast, 12, 9, false, 0), true, true, false, true, false, 9, 9, 1},
      {"no keyword searches", state(R::NoKeyword, 0, 1, false, 0), true, false, false, true, false, 1, 1, 1},
      {"criterion 2 empty", state(R::IncludeAtLeast, 1, 1, true, 0), false, true, false, true, false, 1, 1, 1},
      {"criterion 2 checked", state(R::IncludeAtLeast, 1, 1, true, 3), true, true, false, true, false, 1, 1, 3},
      {"no keyword with criterion 2", state(R::NoKeyword, 0, 1, true, 1), true, false, false, false, true, 1, 1, 1},
  };
  for (const ButtonsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RetrievalButtons b = CheckButtons(c.state);
    EXPECT_EQ(b.SearchEnabled, c.search);
    EXPECT_EQ(b.KeywordListVisible, c.keywordsVisible);
    EXPECT_EQ(b.SecondVisible, c.state.IsSecond);
    EXPECT_EQ(b.TheBooleanEnabled, c.theBooleanEnabled);
    EXPECT_EQ(b.TheBooleanToOr, c.toOr);
    EXPECT_EQ(b.SpinMax, c.spinMax);
    EXPECT_EQ(b.SpinValue, c.spinValue);
    EXPECT_EQ(b.Spin2Max, c.spin2Max);
    EXPECT_EQ(b.Tag2Enabled, c.tag2);
  }
}

TEST(RetrievalCriteria, CheckButtonsCriteriaAndHitButtons) {
  RetrievalControlState s;
  s.Criterion1 = {"NAME", "contains", "", false, {}};
  s.Criterion2 = {"AGE", "is empty", "", false, {}};
  s.Kind1 = CriterionFieldKind::Text;
  s.Kind2 = CriterionFieldKind::Other;
  // Criterion 1 uses "contains" with an empty value and is incomplete. Criterion 2's "is empty"
  // needs no value, yet it is not complete while criterion 1 is not.
  RetrievalButtons b = CheckButtons(s);
  // No value: criterion 1 incomplete, so criterion 2 does not count.
  EXPECT_FALSE(b.Criterion1Complete);
  EXPECT_FALSE(b.Criterion2Complete);
  EXPECT_FALSE(b.Tag2Enabled);
  EXPECT_EQ(b.Editor1, ValueEditor::ValueBox);
  EXPECT_EQ(b.Editor2, ValueEditor::None);
  s.Criterion1.Value = "x";
  // When the change comes from a value box, the editors are left unset, so the boxes are not
  // rebuilt while being typed in.
  s.FromValueBox = true;
  b = CheckButtons(s);
  EXPECT_TRUE(b.Criterion1Complete);
  EXPECT_TRUE(b.Criterion2Complete);
  EXPECT_TRUE(b.Tag2Enabled);
  EXPECT_FALSE(b.Editor1.has_value());  // a value box's change keeps the editors

  // DelBtn needs a selected row with non-empty text. CodeBtn also needs a non-blank code text, and
  // an empty row text turns both off again.
  EXPECT_FALSE(b.DelBtn);
  s.RowSelected = true;
  s.RowTextEmpty = false;
  b = CheckButtons(s);
  EXPECT_TRUE(b.DelBtn);
  EXPECT_FALSE(b.CodeBtn);  // no code chosen
  s.CodeTextBlank = false;
  b = CheckButtons(s);
  EXPECT_TRUE(b.CodeBtn);
  EXPECT_TRUE(b.codeallbtn);
  s.RowTextEmpty = true;
  b = CheckButtons(s);
  EXPECT_FALSE(b.CodeBtn);
  EXPECT_FALSE(b.DelBtn);
}

TEST(RetrievalCriteria, RequestPieces) {
  // The semicolons added at both ends let KeywordRequested match whole entries only. "ANIMAL" is
  // not found in ";ANIMALS;SNOW;", and an empty list matches nothing.
  const std::string wrapped = WrapKeywordList("ANIMALS;SNOW");
  EXPECT_EQ(wrapped, ";ANIMALS;SNOW;");
  EXPECT_TRUE(KeywordRequested("SNOW", wrapped));
  EXPECT_FALSE(KeywordRequested("ANIMAL", wrapped));
  EXPECT_FALSE(KeywordRequested("SNOW", WrapKeywordList("")));
  // The leading D.DBF entry and the first text variable are dropped, and the rest keeps its order.
  // With TEXT as the only text variable and nothing after it, TEXT is kept.
  EXPECT_EQ(RequestReportVariables({"D.DBF", "TEXT", "NOTE", "/", "AGE", "GROUP"}, {"TEXT", "NOTE"}),
            (Texts{"NOTE", "/", "AGE", "GROUP"}));
  EXPECT_EQ(RequestReportVariables({"D.DBF", "TEXT"}, {"TEXT"}), (Texts{"TEXT"}));
  // A preset is a variable and a value split at a tab. An empty string gives no preset.
  const auto p = ParseFilterPreset("SEX\tWomen");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Variable, "SEX");
  EXPECT_EQ(p->Value, "Women");
  EXPECT_FALSE(ParseFilterPreset(""));
}

TEST(RetrievalCriteria, SelectWordAtCaret) {
  const std::string text = "the don't-stop word";
  // Letters, apostrophes and hyphens count as word characters, so "don't-stop" is one word.
  auto isWord = [&](int i) {
    const char c = text[static_cast<size_t>(i)];
    return std::isalpha(static_cast<unsigned char>(c)) || c == '\'' || c == '-';
  };
  const int n = static_cast<int>(text.size());
  // Range End is exclusive, so the length is End minus Start.
  auto word = [&](TextRange r) { return text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.End - r.Start)); };
  // Caret 6 lies inside "don't-stop", which spans 4 to 14. An empty or one-character selection is
  // widened to the whole word, while the selection 4 to 7 is kept as given. A caret at the text's
  // end picks the last word.
  EXPECT_EQ(word(SelectWordAtCaret(n, 6, 6, isWord)), "don't-stop");
  EXPECT_EQ(word(SelectWordAtCaret(n, 6, 7, isWord)), "don't-stop");  // one character selected
  EXPECT_EQ(word(SelectWordAtCaret(n, 4, 7, isWord)), "don");          // a selection is kept
  EXPECT_EQ(word(SelectWordAtCaret(n, n, n, isWord)), "word");
  const std::string longWord(150, 'a');
  auto isA = [&](int i) { return longWord[static_cast<size_t>(i)] == 'a'; };
  // From caret 10, the forward scan stops after 99 characters at 109, though the run of a's goes
  // on to 150.
  EXPECT_EQ(SelectWordAtCaret(150, 10, 10, isA).End, 109);  // at most 99 forward
}

}  // namespace retrieval_criteria_test
}  // namespace lexi
