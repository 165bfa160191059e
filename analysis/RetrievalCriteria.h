#pragma once
// The keyword retrieval dialog's rules without the window: which operators
// a variable offers, which value editor it shows, the filter expression
// the two variable criteria make, which controls the criteria enable, and
// the pieces of the retrieval request (the keywords and report variables
// it checks, the variable and value of its filter preset).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/KeywordRetrieval.h"
#include "platform/DbfTable.h"

namespace lexi {

// The first item of `Var1` and `Var2`.
inline constexpr const char* kNoVariable = "<none>";

// How a variable's criterion is edited.
enum class CriterionFieldKind { Text, Boolean, DateTime, Other };
CriterionFieldKind CriterionFieldKindOf(DbfFieldClass fieldClass);
// Memo and binary fields are neither filtered on nor reported.
bool IsRetrievalVariable(DbfFieldClass fieldClass);
// The fields of the table that the variable boxes and `VarList` offer, in
// field order.
std::vector<std::string> RetrievalVariables(const DbfTable& table);

// `Var1Change`: the operators of a variable by its field kind.
std::vector<std::string> CriterionOperators(CriterionFieldKind kind, bool hasValueLabels);

// The value editor `ShowCriteria` shows for one criterion.
enum class ValueEditor { None, ValueBox, DatePicker, LabelList };
ValueEditor CriterionEditor(bool variableSet, CriterionFieldKind kind, bool hasValueLabels, std::string_view op);

// A label line of the host's value labels ("1 = 'One'") as the label list
// shows it: the text between its first and second "'" (empty without one).
std::string ValueLabelCaption(std::string_view line);
// The value box's text for a date: "STOD('" + yyyymmdd + "')".
std::string DateCriterionValue(int year, int month, int day);
// The value box's text for checked labels: the list's text without its
// enclosing "[" and "]".
std::string CheckedLabelsValue(std::string_view listText);

// One variable criterion as the dialog holds it.
struct FilterCriterion {
  std::string Variable;  // kNoVariable or empty for none
  std::string Operator;  // empty when none is chosen
  std::string Value;     // the value box's text
  bool LabelListShown = false;
  // The values of the checked labels, in the list's order.
  std::vector<std::string> CheckedLabelValues;
};

// A criterion whose value cannot be written into a filter.
class RetrievalFilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A variable is chosen, an operator is chosen, and the value box is not
// empty or the operator tests for emptiness.
bool CriterionComplete(const FilterCriterion& c);
// One criterion's part of the filter: " " + join + " " + the condition
// (join empty for criterion 1, `Bool2`'s text for criterion 2); empty when
// the operator gives nothing. The value of "contains" and "does not
// contain" becomes a string literal delimited by "'", or by '"' when it
// holds "'"; a value holding both throws RetrievalFilterError. The other
// operators insert the value as typed.
std::string BuildFilterExpression(const FilterCriterion& c, std::string_view join);
// The whole filter: criterion 1 when complete, followed by criterion 2
// when both are complete.
std::string VariableFilterOf(const FilterCriterion& c1, const FilterCriterion& c2, std::string_view bool2);

// ---- `CheckButtons` ----

struct RetrievalControlState {
  // The hit list.
  bool RowSelected = false;
  bool RowTextEmpty = true;
  bool CodeTextBlank = true;
  // Keyword criterion 1.
  RetrieveIfItem RetrieveIf = RetrieveIfItem::IncludeAtLeast;
  int CheckedKeywords = 0;
  int SpinNbCat = 1;
  // Keyword criterion 2.
  bool IsSecond = false;
  int CheckedKeywords2 = 0;
  int SpinNbCat2 = 1;
  // The variable criteria.
  FilterCriterion Criterion1, Criterion2;
  CriterionFieldKind Kind1 = CriterionFieldKind::Other, Kind2 = CriterionFieldKind::Other;
  bool HasLabels1 = false, HasLabels2 = false;
  // The change came from a value box: the editors stay as they are.
  bool FromValueBox = false;
};

struct RetrievalButtons {
  bool CodeBtn = false, codeallbtn = false, DelBtn = false;
  bool KeywordListVisible = true;  // `SpinNbCat`, its caption, `KeywordList`
  bool SearchEnabled = false;      // "&Search"
  int SpinMax = 1, SpinValue = 1;
  bool SecondVisible = false;  // `TheBoolean`, `SpinNbCat2`, its caption, `CodeList2`
  bool TheBooleanEnabled = true;
  bool TheBooleanToOr = false;  // "No keyword": `TheBoolean` is set to "Or"
  int Spin2Max = 1, Spin2Value = 1;
  bool Criterion1Complete = false, Criterion2Complete = false;
  bool Tag2Enabled = false;  // the criterion-2 controls
  // Set unless the change came from a value box.
  std::optional<ValueEditor> Editor1, Editor2;
};
RetrievalButtons CheckButtons(const RetrievalControlState& s);

// ---- The retrieval request ----

// ";" + keywords + ";".
std::string WrapKeywordList(std::string_view keywords);
// The name, wrapped in ";", occurs in the wrapped list.
bool KeywordRequested(std::string_view name, std::string_view wrappedKeywords);
// The command-line arguments from the last text variable on (the
// separator "/" and the cross-tabulation variables): the report variables
// the request checks.
std::vector<std::string> RequestReportVariables(const std::vector<std::string>& args,
                                                const std::vector<std::string>& textVariables);
// A filter preset "variable" TAB "value": its two fields (the value empty
// without a TAB).
struct FilterPreset {
  std::string Variable;
  std::string Value;
};
std::optional<FilterPreset> ParseFilterPreset(std::string_view pendingFilter);

// The state of the retrieval module.
struct RetrievalModuleState {
  bool PendingRetrieval = false;
  bool PendingAutoRun = false;
  std::string PendingFilter;
  RetrievalUnit LastUnit = RetrievalUnit::Documents;  // `RetrievalUnit`
  std::string VariableFilter;
  // The user named in the coding program's project file, for the names of
  // code bookmarks.
  std::string CodingUser = "Unknown";
};

// ---- The text pane ----

// `SelectWordAtCaret`: [start, end) of the word at the caret. A selection
// of two characters or more is kept; else the range is extended backwards
// and forwards over characters for which isWordChar holds, at most
// forwardLimit characters forward.
struct TextRange {
  int Start = 0;
  int End = 0;
  bool operator==(const TextRange&) const = default;
};
template <typename IsWordChar>
TextRange SelectWordAtCaret(int length, int selStart, int selEnd, IsWordChar isWordChar, int forwardLimit = 99) {
  if (selEnd - selStart >= 2) return {selStart, selEnd};
  int start = selStart, end = selStart;
  while (start > 0 && isWordChar(start - 1)) --start;
  while (end < length && end - selStart < forwardLimit && isWordChar(end)) ++end;
  return {start, end};
}

}  // namespace lexi
