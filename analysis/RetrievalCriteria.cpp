/*
 * Turns the retrieval dialog's state into decisions and text. It decides which operators and which
 * value editor a field kind gets, and whether a variable criterion is complete. It also builds the
 * filter expression from one or two criteria. CheckButtons works out every control's state from
 * one RetrievalControlState snapshot and reuses CriterionComplete and CriterionEditor, so it can
 * be called again after any change. The helpers in retrieval_criteria hold the shared pieces: the
 * emptiness test, the variable-set test, the quoting of "contains" values and the spin box range.
 * The remaining functions format or parse small strings passed between the dialog and the request.
 */
#include "analysis/RetrievalCriteria.h"

#include <algorithm>
#include <cstdio>

namespace lexi {
namespace retrieval_criteria {

// Matches by substring, so both "is empty" and "is not empty" count. CriterionComplete and
// CriterionEditor rely on this to treat both operators as needing no value.
bool IsEmptyOperator(std::string_view op) { return op.find("empty") != std::string_view::npos; }

// An empty name and kNoVariable both mean that no variable is chosen. Either one keeps the
// criterion incomplete and its editor hidden.
bool VariableSet(const FilterCriterion& c) { return !c.Variable.empty() && c.Variable != kNoVariable; }

// The value of "contains" as a literal that cannot end early.
std::string ContainsLiteral(const std::string& value) {
  const bool single = value.find('\'') != std::string::npos;
  const bool dbl = value.find('"') != std::string::npos;
  // No delimiter can enclose a value that holds both quote characters. The error leaves
  // BuildFilterExpression and VariableFilterOf uncaught.
  if (single && dbl)
    throw RetrievalFilterError("The value \"" + value +
                               "\" holds both kinds of quotes (' and \") and cannot be searched for. "
                               "Please remove one kind.");
  // The delimiter is whichever quote the value lacks. O'Hara becomes "O'Hara", and abc becomes
  // 'abc'.
  const char quote = single ? '"' : '\'';
  return quote + value + quote;
}

// Builds one equality per checked label, joined with OR. With checked values 1 and 3 for AGE the
// result is ((AGE = 1) OR (AGE = 3)). A single value gives (AGE = 1). No checked values give an
// empty string, which BuildFilterExpression treats as no condition.
std::string LabelCondition(const FilterCriterion& c) {
  std::string out;
  for (const std::string& value : c.CheckedLabelValues) {
    if (!out.empty()) out += " OR ";
    out += "(" + c.Variable + " = " + value + ")";
  }
  // Outer parentheses are added only when an OR is present, so a following NOT or join applies to
  // the whole alternative.
  if (out.find(" OR ") != std::string::npos) out = "(" + out + ")";
  // "does not equal" negates the whole group, giving NOT ((AGE = 1) OR (AGE = 3)).
  if (!out.empty() && c.Operator == "does not equal") out = "NOT " + out;
  return out;
}

// Maps each operator name to an expression in the filter syntax. An unknown or empty operator
// leaves out empty, so no condition is written.
std::string OperatorCondition(const FilterCriterion& c) {
  const std::string& var = c.Variable;
  const std::string& op = c.Operator;
  const std::string& v = c.Value;
  std::string out;
  // "contains" tests whether the quoted value occurs in the trimmed field. The value cat on NOTE
  // ends as ('cat' $ TRIM(NOTE)).
  if (op == "contains")
    out = ContainsLiteral(v) + " $ TRIM(" + var + ")";
  else if (op == "does not contain")
    out = "Not(" + ContainsLiteral(v) + " $ TRIM(" + var + "))";
  else if (op == "equals")
    out = var + " = " + v;
  else if (op == "does not equal")
    out = var + " <> " + v;
  else if (op == "is greater than")
    out = var + " > " + v;
  else if (op == "is lower than")
    out = var + " < " + v;
  else if (op == "is greater or equal to")
    out = var + " >= " + v;
  else if (op == "is lower or equal to")
    out = var + " <= " + v;
  else if (op == "is true")
    out = var;
  else if (op == "is false")
    out = "Not " + var;
  else if (op == "is empty")
    out = "EMPTY(" + var + ")";
  else if (op == "is not empty")
    out = "NOT EMPTY(" + var + ")";
  // Every non-empty condition gets parentheses so it stays grouped when joined with the second
  // criterion. For example, AGE equals 30 gives (AGE = 30).
  return out.empty() ? out : "(" + out + ")";
}

// The spin maximum follows the count of checked keywords but stays within 1..9: zero checked gives
// 1, and 12 checked gives 9.
int ClampSpin(int checked) { return std::clamp(checked, 1, 9); }

}  // namespace retrieval_criteria

// Date and DateTime share one kind and so one editor. Every class not listed falls to Other.
CriterionFieldKind CriterionFieldKindOf(DbfFieldClass fieldClass) {
  switch (fieldClass) {
    case DbfFieldClass::String: return CriterionFieldKind::Text;
    case DbfFieldClass::Boolean: return CriterionFieldKind::Boolean;
    case DbfFieldClass::Date:
    case DbfFieldClass::DateTime: return CriterionFieldKind::DateTime;
    default: return CriterionFieldKind::Other;
  }
}

bool IsRetrievalVariable(DbfFieldClass fieldClass) {
  return fieldClass != DbfFieldClass::Memo && fieldClass != DbfFieldClass::Blob;
}

// Indices run from 0 to FieldCount()-1, which keeps the table's field order.
std::vector<std::string> RetrievalVariables(const DbfTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.FieldCount(); ++i)
    if (IsRetrievalVariable(table.FieldClass(i))) out.push_back(table.Field(i).name);
  return out;
}

// Text fields get only substring and emptiness tests, and booleans get only truth tests. An Other
// field with value labels loses the ordering comparisons, because it is edited by picking labels.
std::vector<std::string> CriterionOperators(CriterionFieldKind kind, bool hasValueLabels) {
  static const std::vector<std::string> ordered = {"equals",
                                                   "does not equal",
                                                   "is greater than",
                                                   "is lower than",
                                                   "is greater or equal to",
                                                   "is lower or equal to",
                                                   "is empty",
                                                   "is not empty"};
  switch (kind) {
    case CriterionFieldKind::Text: return {"contains", "does not contain", "is empty", "is not empty"};
    case CriterionFieldKind::Boolean: return {"is true", "is false"};
    case CriterionFieldKind::DateTime: return ordered;
    case CriterionFieldKind::Other:
      if (hasValueLabels) return {"equals", "does not equal", "is empty", "is not empty"};
      return ordered;
  }
  // Reached only when kind holds a value outside the enum; it yields no operators.
  return {};
}

ValueEditor CriterionEditor(bool variableSet, CriterionFieldKind kind, bool hasValueLabels, std::string_view op) {
  // Boolean also gets no editor, because "is true" and "is false" carry their value in the
  // operator.
  if (!variableSet || retrieval_criteria::IsEmptyOperator(op)) return ValueEditor::None;
  switch (kind) {
    case CriterionFieldKind::Text: return ValueEditor::ValueBox;
    case CriterionFieldKind::Boolean: return ValueEditor::None;
    case CriterionFieldKind::DateTime: return ValueEditor::DatePicker;
    case CriterionFieldKind::Other: return hasValueLabels ? ValueEditor::LabelList : ValueEditor::ValueBox;
  }
  return ValueEditor::None;
}

std::string ValueLabelCaption(std::string_view line) {
  const size_t first = line.find('\'');
  if (first == std::string_view::npos) return {};
  const size_t second = line.find('\'', first + 1);
  return std::string(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                             : second - first - 1));
}

// Year, month and day are zero-padded to four, two and two digits.
std::string DateCriterionValue(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "STOD('%04d%02d%02d')", year, month, day);
  return buf;
}

// Each bracket is removed only when present at its end: [1, 3] gives 1, 3, and 1, 3 stays
// unchanged.
std::string CheckedLabelsValue(std::string_view listText) {
  if (!listText.empty() && listText.front() == '[') listText.remove_prefix(1);
  if (!listText.empty() && listText.back() == ']') listText.remove_suffix(1);
  return std::string(listText);
}

// Any operator other than an emptiness test needs non-empty value text. "equals" with an empty
// value box is incomplete.
bool CriterionComplete(const FilterCriterion& c) {
  return retrieval_criteria::VariableSet(c) && !c.Operator.empty() &&
         (!c.Value.empty() || retrieval_criteria::IsEmptyOperator(c.Operator));
}

// When LabelListShown is set, the condition is built from CheckedLabelValues and Value is ignored;
// otherwise it is built from Value. Criterion 1's empty join makes the filter start with two
// blanks.
std::string BuildFilterExpression(const FilterCriterion& c, std::string_view join) {
  using namespace retrieval_criteria;
  const std::string condition = c.LabelListShown ? LabelCondition(c) : OperatorCondition(c);
  if (condition.empty()) return condition;
  return " " + std::string(join) + " " + condition;
}

// Criterion 2 counts only after criterion 1: a complete c2 alone gives an empty filter. With c1
// AGE equals 30, c2 SEX equals 1 and bool2 AND, the filter is "  (AGE = 30) AND (SEX = 1)".
std::string VariableFilterOf(const FilterCriterion& c1, const FilterCriterion& c2, std::string_view bool2) {
  std::string filter;
  if (CriterionComplete(c1)) {
    filter = BuildFilterExpression(c1, "");
    if (CriterionComplete(c2)) filter += BuildFilterExpression(c2, bool2);
  }
  return filter;
}

// A pure function of the snapshot; the caller applies the returned states to the controls.
RetrievalButtons CheckButtons(const RetrievalControlState& s) {
  using namespace retrieval_criteria;
  RetrievalButtons b;
  // The coding buttons need a selected, non-empty row and non-blank code text. Delete needs only a
  // selected, non-empty row.
  b.CodeBtn = s.RowSelected && !s.CodeTextBlank && !s.RowTextEmpty;
  b.codeallbtn = b.CodeBtn;
  b.DelBtn = s.RowSelected && !s.RowTextEmpty;

  const bool includeAtLeast = s.RetrieveIf == RetrieveIfItem::IncludeAtLeast;
  b.KeywordListVisible = includeAtLeast;
  b.SpinMax = ClampSpin(s.CheckedKeywords);
  // The value is clamped into 1..SpinMax, so it drops when keywords are unchecked: SpinNbCat 5
  // with 3 keywords checked gives 3.
  b.SpinValue = std::clamp(s.SpinNbCat, 1, b.SpinMax);
  // Under "include at least", search needs at least one checked keyword. Every other RetrieveIf
  // choice allows search at this point.
  b.SearchEnabled = includeAtLeast ? s.CheckedKeywords > 0 : true;

  b.SecondVisible = s.IsSecond;
  if (s.IsSecond) {
    // When there is a second keyword criterion and the first is not "include at least", TheBoolean
    // is forced to Or and disabled.
    if (!includeAtLeast) {
      b.TheBooleanEnabled = false;
      b.TheBooleanToOr = true;
    }
    // A second criterion with no checked keywords disables search, whatever the first criterion
    // allows.
    if (s.CheckedKeywords2 == 0) b.SearchEnabled = false;
  }
  // The second spin range is computed whether or not the second criterion is shown.
  b.Spin2Max = ClampSpin(s.CheckedKeywords2);
  b.Spin2Value = std::clamp(s.SpinNbCat2, 1, b.Spin2Max);

  b.Criterion1Complete = CriterionComplete(s.Criterion1);
  // Criterion 2 counts as complete only after criterion 1, as in VariableFilterOf.
  b.Criterion2Complete = b.Criterion1Complete && CriterionComplete(s.Criterion2);
  b.Tag2Enabled = b.Criterion1Complete;

  // When the change came from a value box, Editor1 and Editor2 are left empty.
  if (!s.FromValueBox) {
    b.Editor1 = CriterionEditor(VariableSet(s.Criterion1), s.Kind1, s.HasLabels1, s.Criterion1.Operator);
    b.Editor2 = CriterionEditor(VariableSet(s.Criterion2), s.Kind2, s.HasLabels2, s.Criterion2.Operator);
  }
  return b;
}

std::string WrapKeywordList(std::string_view keywords) { return ";" + std::string(keywords) + ";"; }

// Wrapping both sides in ";" matches whole names only. AB is found in ";AB;ABC;" but not in
// ";ABC;".
bool KeywordRequested(std::string_view name, std::string_view wrappedKeywords) {
  return wrappedKeywords.find(";" + std::string(name) + ";") != std::string_view::npos;
}

// Skips as many arguments as there are text variables. With two text variables, the args data.dbf,
// T1, T2, /, X give T2, /, X.
std::vector<std::string> RequestReportVariables(const std::vector<std::string>& args,
                                                const std::vector<std::string>& textVariables) {
  if (textVariables.empty()) return {};
  // The last text variable stands after the data file and the text
  // variables before it.
  const size_t last = textVariables.size();
  // Too few arguments give no report variables.
  if (args.size() <= last) return {};
  return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(last), args.end());
}

// An empty string means no preset. "AGE", a tab, then "30" gives AGE and 30; "AGE" alone gives AGE
// with an empty value. The value keeps any later tabs.
std::optional<FilterPreset> ParseFilterPreset(std::string_view pendingFilter) {
  if (pendingFilter.empty()) return std::nullopt;
  const size_t tab = pendingFilter.find('\t');
  FilterPreset p;
  p.Variable = std::string(pendingFilter.substr(0, tab));
  if (tab != std::string_view::npos) p.Value = std::string(pendingFilter.substr(tab + 1));
  return p;
}

}  // namespace lexi
