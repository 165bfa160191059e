#pragma once
// The rule editor's fields without the window: the rule line they build,
// the line read back into them, what is enabled and shown, and the checks
// before a rule is stored. The line is the one the dictionary compile reads
// (ParseRuleLine): "@" name " [" term1 S op1 S term2 [S "&"|"|" S term1 S
// op3 S term3] S "/" scope [S distance] "] (" weight ")", S the byte 160.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// The separator between the fields of a rule line (no-break space).
inline constexpr char kRuleSeparator = '\xA0';

// The items of `Operator1` and `Operator3`; the distance operators are those
// from "NEAR" on.
inline constexpr std::array<std::string_view, 9> kRuleOperators = {
    "AND", "OR", "NOT", "NEAR", "NOT NEAR", "BEFORE", "NOT BEFORE", "AFTER", "NOT AFTER"};
inline constexpr int kFirstDistanceOperator = 3;
// The items of `Operator2`.
inline constexpr std::array<std::string_view, 2> kRuleConnectors = {"AND", "OR"};
// The items of `ConditionStr` and their scope codes.
inline constexpr std::array<std::string_view, 4> kRuleScopes = {"Same case", "Same document", "Same paragraph",
                                                                "Same sentence"};
inline constexpr std::string_view kRuleScopeCodes = "CDPS";

struct RuleForm {
  std::string Name;  // `NameStr`
  std::string Token1, Token2, Token3;
  int Operator1 = 0;  // index in kRuleOperators
  int Operator2 = 0;  // index in kRuleConnectors
  int Operator3 = 0;
  bool IsSecond = false;  // the second clause is shown
  int Scope = 1;          // index in kRuleScopes; -1 when none is chosen
  int Distance = 5;       // `NbWords`
  std::string Weight = "1";

  bool operator==(const RuleForm&) const = default;
};

// The distance is shown for a distance operator of the first clause or of
// the shown second clause.
bool RuleDistanceShown(const RuleForm& form);
// Add and OK: the name, the first two terms and a scope, and the third term
// while the second clause is shown.
bool RuleAddEnabled(const RuleForm& form);
// A name or a term without "[", "]" and the separator, which delimit the
// line's fields (the editor drops them as they are typed).
std::string RuleFieldText(std::string_view text);
// `RuleLine` of the fields (names and terms through RuleFieldText).
std::string BuildRuleLine(const RuleForm& form);
// `TRuleEditor.RuleToForm`: the fields of a rule line. The name comes
// without a trailing space; the weight is the number in the last
// parentheses. Fields that cannot be read keep the values of `start`.
RuleForm RuleToForm(std::string_view line, const RuleForm& start = {});
// `TRuleEditor.ClearForm`: the name and the terms emptied, the operators
// back to their first items.
void ClearRuleForm(RuleForm& form);

// What Add or OK refuses. Field: 0 the name, 1 to 3 the terms.
struct RuleRefusal {
  std::string Message;
  int Field = 0;
};
inline constexpr std::string_view kRuleNameExists = "Rule name already exists!";
// The first refusal, or an empty message. ownName: the name of the rule
// being edited, which the rule may keep.
RuleRefusal CheckRuleForm(const RuleForm& form, const std::set<std::string>& ruleNames,
                          const std::vector<std::string>& terms, std::string_view ownName = {});

}  // namespace lexi
