/*
 * Turns the rule editor's fields into a rule line and reads such a line back, along with the
 * enable, show and refusal checks on the fields. BuildRuleLine and RuleToForm share one layout:
 * after "[" a field ends at each separator or "]". A one-clause line gives term1, op1, term2,
 * "/scope", distance; a two-clause line puts the connector, term1 again, op3 and term3 in fields 4
 * to 7, then scope and distance. RuleToForm picks the layout by whether field 7 is empty.
 */
#include "mainwin/RuleForm.h"

#include <algorithm>
#include <charconv>

#include "engine/UiHelpers.h"

namespace lexi {

namespace {

template <size_t N>
int IndexOf(const std::array<std::string_view, N>& items, std::string_view text, int missing) {
  const auto at = std::find(items.begin(), items.end(), text);
  return at == items.end() ? missing : static_cast<int>(at - items.begin());
}

int ScopeOfField(std::string_view field) {
  // The field is "/" plus a scope code; its second byte is looked up in "DPS" to give 1 to 3, so
  // "/P" gives 2. "/C", a field under two bytes or an unknown letter all give 0.
  const size_t code = field.size() > 1 ? std::string_view("DPS").find(field[1]) : std::string_view::npos;
  return code == std::string_view::npos ? 0 : static_cast<int>(code) + 1;
}

void ReadDistance(std::string_view field, int& distance) {
  const std::string text = TrimSpaces(field);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The distance changes only when the trimmed text is one whole integer: "12" sets 12, while ""
  // or "7x" leave the old value.
  if (!text.empty() && error == std::errc() && end == text.data() + text.size()) distance = value;
}

}  // namespace

bool RuleDistanceShown(const RuleForm& form) {
  return form.Operator1 >= kFirstDistanceOperator || (form.IsSecond && form.Operator3 >= kFirstDistanceOperator);
}

bool RuleAddEnabled(const RuleForm& form) {
  return !form.Name.empty() && !form.Token1.empty() && !form.Token2.empty() && form.Scope >= 0 &&
         (!form.IsSecond || !form.Token3.empty());
}

std::string RuleFieldText(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != '[' && c != ']' && c != kRuleSeparator) kept += c;
  return kept;
}

std::string BuildRuleLine(const RuleForm& form) {
  const char s = kRuleSeparator;
  // at() throws std::out_of_range for an index outside the array.
  const auto op = [](int i) { return std::string(kRuleOperators.at(static_cast<size_t>(i))); };
  const std::string name = RuleFieldText(form.Name), term1 = RuleFieldText(form.Token1);
  std::string line = "@" + name + " [" + term1 + s + op(form.Operator1) + s + RuleFieldText(form.Token2);
  // The second clause repeats term1 as its left-hand term.
  if (form.IsSecond)
    line += std::string(1, s) + (form.Operator2 == 0 ? "&" : "|") + s + term1 + s + op(form.Operator3) + s +
            RuleFieldText(form.Token3);
  line += std::string(1, s) + "/" + kRuleScopeCodes.at(static_cast<size_t>(form.Scope));
  if (RuleDistanceShown(form)) line += s + std::to_string(form.Distance);
  return line + "] (" + form.Weight + ")";
}

RuleForm RuleToForm(std::string_view line, const RuleForm& start) {
  RuleForm form = start;
  const size_t at = line.find('@');
  // The name runs from after the "@" to the first space after it. Without an "@" the name from
  // start stays.
  const size_t space = line.find(' ', at == std::string_view::npos ? 0 : at);
  if (at != std::string_view::npos)
    form.Name = std::string(line.substr(at + 1, space == std::string_view::npos ? std::string_view::npos
                                                                                 : space - at - 1));
  // Cleared so that a one-clause line ends with IsSecond false, even when start had a third term.
  form.Token3.clear();
  const size_t bracket = line.find('[');
  const size_t close = line.rfind(']');
  // The weight: the number in the parentheses after the terms.
  if (close != std::string_view::npos) {
    const std::string_view tail = line.substr(close + 1);
    const size_t open = tail.find('(');
    const size_t shut = tail.rfind(')');
    if (open != std::string_view::npos && shut != std::string_view::npos && shut > open)
      form.Weight = TrimSpaces(tail.substr(open + 1, shut - open - 1));
  }
  std::vector<std::string> fields(1);
  // With no "[" the loop runs over nothing, and every field stays empty.
  for (char c : line.substr(bracket == std::string_view::npos ? line.size() : bracket + 1)) {
    if (c == kRuleSeparator || c == ']')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  // At least nine fields exist, so field(1) to field(9) are valid even for a short line. For "@a
  // [x S NEAR S y S /S S 3] (2)", fields 1 to 5 are x, NEAR, y, /S and 3. Field 7 is empty, so the
  // scope is 3 and the distance is 3.
  fields.resize(std::max<size_t>(fields.size(), 9));
  const auto field = [&](int n) -> const std::string& { return fields[static_cast<size_t>(n - 1)]; };
  form.Token1 = field(1);
  form.Operator1 = IndexOf(kRuleOperators, field(2), 0);
  form.Token2 = field(3);
  if (!field(7).empty()) {
    form.Operator2 = field(4) == "|" ? 1 : 0;
    form.Operator3 = IndexOf(kRuleOperators, field(6), 0);
    form.Token3 = field(7);
    form.Scope = ScopeOfField(field(8));
    ReadDistance(field(9), form.Distance);
  } else {
    form.Scope = ScopeOfField(field(4));
    ReadDistance(field(5), form.Distance);
    form.Operator2 = 0;
  }
  form.IsSecond = !form.Token3.empty();
  return form;
}

void ClearRuleForm(RuleForm& form) {
  form.Name.clear();
  form.Token1.clear();
  form.Token2.clear();
  form.Token3.clear();
  form.Operator1 = form.Operator2 = form.Operator3 = 0;
}

RuleRefusal CheckRuleForm(const RuleForm& form, const std::set<std::string>& ruleNames,
                          const std::vector<std::string>& terms, std::string_view ownName) {
  // A name clashes only when it differs from ownName, so an edited rule may keep its own name.
  if (form.Name != ownName && ruleNames.count(form.Name)) return {std::string(kRuleNameExists), 0};
  const std::string* tokens[] = {&form.Token1, &form.Token2, &form.Token3};
  for (int i = 0; i < 3; ++i) {
    const std::string& term = *tokens[i];
    // A term that begins with "#" names a category and must appear in terms. Field i + 1 points at
    // the term that failed.
    if (!term.empty() && term.front() == '#' && std::find(terms.begin(), terms.end(), term) == terms.end())
      return {"Category " + term + " does not exists!", i + 1};
  }
  return {};
}

}  // namespace lexi
