/*
 * Holds the case filter dialog's button, function and type tables, and the rules behind them as
 * plain functions on values. Insertions take a ConditionEdit (text and selection) and return a new
 * one; InsertPiece and InsertDigit both end in Place, which replaces the selection and sets the
 * next one. The variable list is filtered by field class and may be sorted. The history is read
 * from an IniFile section, updated, and written back. A condition is compiled only to check that
 * it yields a logical value.
 */
#include "mainwin/CaseFilterRules.h"

#include "engine/WordLists.h"

namespace lexi {

const std::array<OperatorButton, 17> kOperatorButtons = {{
    {">", " >", "greater than"},
    {"<", " <", "less than"},
    {"<=", " <=", "less than or equal to"},
    {">=", " >=", "greater than or equal to"},
    {"<>", " <>", "not equal to"},
    {"=", " =", "equal to"},
    {"==", " ==", "exactly equal to"},
    {"$", " $", "is contained in"},
    {".AND.", " AND", "both expressions are true"},
    {".OR.", " OR", "either expression is true"},
    {".NOT.", " NOT", "the expression is false"},
    {"+", " +", "plus"},
    {"-", " -", "minus"},
    {"*", " *", "multiplied by"},
    {"/", " /", "divided by"},
    {"(   )", " ( )", "grouped in parentheses"},
    {"'   '", " ''", "a text in quotes"},
}};

const std::array<const char*, 11> kDigitButtons = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."};

const std::array<const char*, 33> kFunctionTemplates = {
    "ALLTRIM(string)",
    "AT(searchstring,targetstring)",
    "CHR(integer)",
    "CTOD(string)",
    "DATE()",
    "DAY(datefield)",
    "DELETED()",
    "DESCEND(string)",
    "DTOC(datefield)",
    "DTOS(datefield)",
    "EMPTY(field)",
    "IF(logical,trueresult,falseresult)",
    "LEFT(string,length)",
    "LEN(expression)",
    "LOWER(string)",
    "MONTH(datefield)",
    "ORDER()",
    "PADC(string,length,character)",
    "PADL(string,length,character)",
    "RAT(searchstring,targetstring)",
    "RECNO()",
    "RIGHT(string,length)",
    "SPACE(length)",
    "STOD(string)",
    "STR(number,length,decimals)",
    "STRZERO(number,length,decimals)",
    "SUBSTR(string,start,length)",
    "TIME()",
    "TRANSFORM(expression,picture)",
    "TRIM(string)",
    "UPPER(string)",
    "VAL(string)",
    "YEAR(date)",
};

const std::array<const char*, 5> kListTypes = {"<all>", "Numeric", "String", "Date", "Boolean"};

namespace casefilterrules_impl {

// Steps 3 to 5 of an insertion: the piece replaces the selection at p.
ConditionEdit Place(const ConditionEdit& edit, std::string piece) {
  // Both the start and the length are clamped to the text, so a stale selection past the end
  // inserts at the end instead of throwing.
  const size_t p = std::min(edit.selStart, edit.text.size());
  const size_t len = std::min(edit.selLength, edit.text.size() - p);
  // Dropping the leading space at the text's start or after a space avoids doubled spaces; the
  // offsets below are counted in the piece after this drop.
  if (!piece.empty() && piece[0] == ' ' && (p == 0 || edit.text[p - 1] == ' ')) piece.erase(0, 1);
  ConditionEdit out;
  out.text = edit.text.substr(0, p) + piece + edit.text.substr(p + len);
  const size_t open = piece.find('(');
  const size_t quote = piece.find('\'');
  // Example: text "A" with the caret at 1 and piece " ( )". The text becomes "A ( )", open is 1
  // and close is 3, so selStart is 3 and selLength is 1: the space between the parentheses is
  // selected. For " LEFT(string,length)", "string,length" is selected.
  if (open != std::string::npos && open >= 1) {
    const size_t close = piece.find(')');
    out.selStart = p + open + 1;
    out.selLength = close != std::string::npos && close > open ? close - open - 1 : 0;
  } else if (quote == std::string::npos || quote < 1) {
    out.selStart = p + piece.size();
  } else {
    // Example: the wrapped piece " 'abc'" at p gives quote 1, selStart p+2, and selLength 6-1-2 =
    // 3, selecting abc. Plain " ''" gives selLength 0, which leaves the caret between the quotes.
    out.selStart = p + quote + 1;
    out.selLength = piece.size() - 1 > quote + 1 ? piece.size() - 1 - (quote + 1) : 0;
  }
  return out;
}

bool IsNumeric(DbfFieldClass c) {
  switch (c) {
    case DbfFieldClass::SmallInt:
    case DbfFieldClass::Integer:
    case DbfFieldClass::Float:
    case DbfFieldClass::Double:
    case DbfFieldClass::Currency:
      return true;
    default:
      return false;
  }
}

// listType indexes kListTypes; 0 and any value outside 1 to 4 accept every class, which is how
// memo and binary fields reach "<all>" only.
bool Fits(DbfFieldClass c, int listType) {
  switch (listType) {
    case 1: return IsNumeric(c);
    case 2: return c == DbfFieldClass::String;
    case 3: return c == DbfFieldClass::Date || c == DbfFieldClass::DateTime;
    case 4: return c == DbfFieldClass::Boolean;
    default: return true;
  }
}

std::vector<std::string> CollationSorted(const std::vector<std::string>& items) {
  TS_StringList list;
  // Duplicates are accepted so that equal names are all kept; the order is whatever the sorted
  // TS_StringList compares by.
  list.SetDuplicates(Duplicates::Accept);
  list.SetSorted(true);
  for (const std::string& item : items) list.Add(item);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

}  // namespace casefilterrules_impl

ConditionEdit InsertPiece(const ConditionEdit& edit, std::string piece) {
  const size_t p = std::min(edit.selStart, edit.text.size());
  // substr clamps the length, so a selection running past the end takes only the text that is
  // there. Only the exact pieces " ( )" and " ''" wrap it.
  const std::string selected = edit.text.substr(p, edit.selLength);
  if (!selected.empty()) {
    if (piece == " ( )") piece = " (" + selected + ")";
    else if (piece == " ''") piece = " '" + selected + "'";
  }
  return casefilterrules_impl::Place(edit, std::move(piece));
}

ConditionEdit InsertDigit(const ConditionEdit& edit, char digit) {
  ConditionEdit cleared = edit;
  const size_t p = std::min(edit.selStart, edit.text.size());
  cleared.text.erase(p, edit.selLength);
  cleared.selStart = p;
  cleared.selLength = 0;
  // The test reads the character before the caret after the selection is gone. Example: "X >" with
  // the caret at 3 and '2' gives " 2", so the text is "X > 2"; pressing '5' next gives "X > 25".
  const bool afterNumber = p > 0 && ((cleared.text[p - 1] >= '0' && cleared.text[p - 1] <= '9') || cleared.text[p - 1] == '.');
  return casefilterrules_impl::Place(cleared, afterNumber ? std::string(1, digit) : std::string(" ") + digit);
}

std::string ListPiece(std::string_view item) { return " " + std::string(item); }

std::vector<std::string> FieldListItems(const std::vector<std::pair<std::string, DbfFieldClass>>& fields,
                                        int listType, bool sorted) {
  std::vector<std::string> names;
  for (const auto& [name, kind] : fields)
    if (casefilterrules_impl::Fits(kind, listType)) names.push_back(name);
  // The class filter runs before sorting, so only the fitting names are sorted.
  return sorted ? casefilterrules_impl::CollationSorted(names) : names;
}

std::vector<std::pair<std::string, DbfFieldClass>> FieldClassesOf(const DbfTable& table) {
  std::vector<std::pair<std::string, DbfFieldClass>> fields;
  for (int i = 0; i < table.FieldCount(); ++i) fields.emplace_back(table.Field(i).name, table.FieldClass(i));
  return fields;
}

std::vector<std::string> CategoryListItems(const std::vector<std::string>& keywords) {
  std::vector<std::string> items = casefilterrules_impl::CollationSorted(keywords);
  // The empty item at index 0 is what makes an index above 0 name a category in
  // SecondCategoryShown.
  items.insert(items.begin(), std::string());
  return items;
}

std::vector<std::string> ReadFilterHistory(const IniFile& ini) {
  std::vector<std::string> history;
  // All 21 keys are read and empty or missing values are skipped, so gaps close up and the result
  // keeps key order.
  for (int n = 1; n <= kFilterHistoryKeys; ++n) {
    std::string value = ini.ReadString(kFilterHistorySection, "Filter" + std::to_string(n), "");
    if (!value.empty()) history.push_back(std::move(value));
  }
  return history;
}

void AddToFilterHistory(std::vector<std::string>& history, const std::string& condition) {
  // std::erase removes every equal entry, so a condition appears at most once and moves to the top
  // when applied again.
  std::erase(history, condition);
  history.insert(history.begin(), condition);
  if (history.size() > kFilterHistoryKept) history.resize(kFilterHistoryKept);
}

void WriteFilterHistory(IniFile& ini, const std::vector<std::string>& history) {
  for (size_t i = 0; i < history.size(); ++i)
    ini.WriteString(kFilterHistorySection, "Filter" + std::to_string(i + 1), history[i]);
  // History beyond 20 exists only when it was read without AddToFilterHistory. Keys from N+1 up to
  // Filter21 are deleted only where present, and keys past Filter21 are never touched.
  for (int n = static_cast<int>(history.size()) + 1; n <= kFilterHistoryKeys; ++n) {
    const std::string key = "Filter" + std::to_string(n);
    if (ini.ValueExists(kFilterHistorySection, key)) ini.DeleteKey(kFilterHistorySection, key);
  }
}

ConditionVerdict CheckCondition(std::string_view condition, const XbaseRecord& fields, const XbaseSettings& settings) {
  try {
    const XbaseExpr e = XbaseExpr::Compile(condition, fields, settings);
    // A default ConditionVerdict is Kind::Logical with an empty message.
    if (e.IsLogical()) return {};
    return {ConditionVerdict::Kind::NotLogical, kInvalidExpression};
  } catch (const XbaseExprError& e) {
    // Only XbaseExprError is turned into a verdict; any other exception from Compile goes to the
    // caller.
    return {ConditionVerdict::Kind::Unreadable, e.what()};
  }
}

}  // namespace lexi
