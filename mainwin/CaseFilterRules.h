#pragma once
// The rules of the case filter dialog without the dialog: how a button or
// list inserts its piece into the condition, the history of applied
// conditions in the data file's options file, the variable list's type
// filter, the category lists' states and the test of a condition.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "platform/XbaseExpr.h"

namespace lexi {

// ---- The condition edit ----
// Its text, the start of the selection (the caret when nothing is
// selected) and the selection's length. Positions are kept whole.
struct ConditionEdit {
  std::string text;
  size_t selStart = 0;
  size_t selLength = 0;
};

// Inserts piece at the caret, replacing the selection: " ( )" and " ''"
// wrap a selection; a leading space is dropped at the start of the text or
// after a space; afterwards the text between the piece's first "(" and
// first ")" is selected, or the text inside its quotes, or the caret stands
// after it.
ConditionEdit InsertPiece(const ConditionEdit& edit, std::string piece);
// A digit or "." button (all but "3"): the selection goes; the character
// follows a digit or "." directly, anything else after a space.
ConditionEdit InsertDigit(const ConditionEdit& edit, char digit);

// An operator button: its caption, the piece it inserts, its hint.
struct OperatorButton {
  const char* caption;
  const char* piece;
  const char* hint;
};
extern const std::array<OperatorButton, 17> kOperatorButtons;
// The digit buttons, "0" to "9" and ".". The evaluator reads numbers with
// "." whatever the user's locale, so "." is what the button shows and
// inserts.
extern const std::array<const char*, 11> kDigitButtons;
// The "xBase functions" list, in its order.
extern const std::array<const char*, 33> kFunctionTemplates;
// A function or variable is inserted as a space and its text.
std::string ListPiece(std::string_view item);

// ---- The variable list ----
// "<all>", "Numeric", "String", "Date", "Boolean".
extern const std::array<const char*, 5> kListTypes;
// The names of the fields whose class fits the list type (index into
// kListTypes), in file order or sorted by the user's collation. Memo and
// binary fields appear only under "<all>".
std::vector<std::string> FieldListItems(const std::vector<std::pair<std::string, DbfFieldClass>>& fields,
                                        int listType, bool sorted);
// The fields of a table with their classes.
std::vector<std::pair<std::string, DbfFieldClass>> FieldClassesOf(const DbfTable& table);

// ---- The category lists ----
// CodeList2 and CodeBoolean are shown only while CodeList1 names a
// category (an index above 0).
inline bool SecondCategoryShown(int codeList1Index) { return codeList1Index > 0; }
// CodeList2's index after CodeList1 changed: its empty item when CodeList1
// went to its empty item.
inline int CodeList2AfterFirstChanged(int codeList1Index, int codeList2Index) {
  return codeList1Index <= 0 ? 0 : codeList2Index;
}
// The items of both lists: an empty item, then the keywords, sorted.
std::vector<std::string> CategoryListItems(const std::vector<std::string>& keywords);

// ---- The history ----
inline constexpr const char* kFilterHistorySection = "Lexitune Filter";
inline constexpr size_t kFilterHistoryKept = 20;
inline constexpr int kFilterHistoryKeys = 21;
// Every non-empty value of "Filter1" to "Filter21", in key order (newest
// first).
std::vector<std::string> ReadFilterHistory(const IniFile& ini);
// The condition goes to the top (an identical older entry is removed
// first); beyond 20 entries the oldest go.
void AddToFilterHistory(std::vector<std::string>& history, const std::string& condition);
// "Filter1" (newest) to "FilterN"; keys of the section beyond N up to
// "Filter21" are removed. Every other line stays.
void WriteFilterHistory(IniFile& ini, const std::vector<std::string>& history);

// ---- The condition's test ----
inline constexpr const char* kInvalidExpression = "Invalid expression";
struct ConditionVerdict {
  enum class Kind { Logical, NotLogical, Unreadable };
  Kind kind = Kind::Logical;
  std::string message;  // "Invalid expression", or the evaluator's message
};
// Compiles condition against the fields: a logical condition passes, any
// other type is "Invalid expression", text the evaluator cannot read gives
// its message (position and text).
ConditionVerdict CheckCondition(std::string_view condition, const XbaseRecord& fields,
                                const XbaseSettings& settings = {});

}  // namespace lexi
