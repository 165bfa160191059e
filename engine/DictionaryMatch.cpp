/*
 * Implements the pattern matcher, the rule parser, rule evaluation and the derived indexes of one
 * side's match lists. Build copies the wildcard and phrase entries out of a main list and orders
 * the wildcard list. It then derives buckets of patterns by first byte with packed prefixes, the
 * split phrases with their head indexes, and a hash of the exact entries. The look-ups read only
 * these, so Build must run again after the main list changes. EvaluateRules counts, for each rule,
 * the partner rows of its later terms inside word-number ranges through a sorted PartnerIndex.
 */
#include "engine/DictionaryMatch.h"

#include <algorithm>
#include <tuple>

#include "engine/Tokenizer.h"

namespace lexi {
namespace dictmatch {

bool IsWildChar(char c) { return c == '*' || c == '?'; }

// The first min(length, 8) bytes of s packed into a number, the rest zero.
uint64_t PackedHead(std::string_view s, size_t length) {
  // Byte i lands in bits 8i to 8i+7, so "CA" packs to 0x4143.
  uint64_t k = 0;
  const size_t n = std::min<size_t>({length, s.size(), 8});
  for (size_t i = 0; i < n; ++i) k |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  return k;
}

// A partner of a rule's anchor: (scope value, word number, row index).
using PartnerKey = std::tuple<int64_t, int64_t, size_t>;

// Scope 0 and any unknown scope put every row of the case into one scope.
int64_t ScopeValue(const TermRow& row, int scope) {
  switch (scope) {
    case 1: return row.TextVariable;
    case 2: return row.Paragraph;
    case 3: return row.Sentence;
    default: return 0;
  }
}

// The rows of one term, ordered for range look-ups by scope and word number.
class PartnerIndex {
 public:
  // Sorting by scope value, then word number, then row index puts each scope's rows in word order
  // and keeps equal positions distinct.
  PartnerIndex(const std::vector<TermRow>& rows, const std::string& term, int scope) : scope_(scope) {
    for (size_t j = 0; j < rows.size(); ++j)
      if (rows[j].Term == term) keys_.emplace_back(ScopeValue(rows[j], scope), rows[j].WordNumber, j);
    std::sort(keys_.begin(), keys_.end());
  }
  // Rows in the anchor's scope with lo <= word number <= hi.
  size_t CountIn(const TermRow& anchor, int64_t lo, int64_t hi) const {
    // BEFORE with distance 0 asks for words w+1..w, which is an empty range.
    if (lo > hi) return 0;
    const int64_t s = ScopeValue(anchor, scope_);
    // Row index 0 in the lower key and SIZE_MAX in the upper key take in every row at words lo and
    // hi. For example, rows at words 10, 12 and 15 with lo 10 and hi 12 count 2.
    auto first = std::lower_bound(keys_.begin(), keys_.end(), PartnerKey{s, lo, 0});
    auto last = std::upper_bound(keys_.begin(), keys_.end(), PartnerKey{s, hi, SIZE_MAX});
    return first < last ? static_cast<size_t>(last - first) : 0;
  }

 private:
  int scope_;
  std::vector<PartnerKey> keys_;
};

// Whether one part of a rule holds for an anchor row whose term is the
// rule's first term. selfCounts: the anchor itself is a row of the partner
// term (the two terms are equal), so it must not be its own partner.
bool PartHolds(int op, const TermRow& anchor, const PartnerIndex& partners, int64_t distance, bool selfCounts) {
  constexpr int64_t kAll = INT64_MAX / 4;
  const int64_t w = anchor.WordNumber;
  // With equal terms the anchor lies in every range that holds w, so AND and NEAR need a second
  // row and NOT and NOT NEAR allow one. The BEFORE and AFTER ranges exclude w, so they need no
  // such allowance.
  const size_t self = selfCounts ? 1 : 0;
  switch (op) {
    case OpAnd:
      return partners.CountIn(anchor, -kAll, kAll) > self;
    case OpNot:
      return partners.CountIn(anchor, -kAll, kAll) <= self;
    case OpNear:
      // A negative distance never holds; distance 0 counts only the rows at the anchor's own word.
      return distance >= 0 && partners.CountIn(anchor, w - distance, w + distance) > self;
    case OpNotNear:
      return !(distance >= 0 && partners.CountIn(anchor, w - distance, w + distance) > self);
    case OpBefore:
      // With w=10 and distance 3 this looks at words 11..13; AFTER below looks at words 7..9.
      return partners.CountIn(anchor, w + 1, w + distance) > 0;
    case OpNotBefore:
      return partners.CountIn(anchor, w + 1, w + distance) == 0;
    case OpAfter:
      return partners.CountIn(anchor, w - distance, w - 1) > 0;
    case OpNotAfter:
      return partners.CountIn(anchor, w - distance, w - 1) == 0;
    default:
      return false;
  }
}

}  // namespace dictmatch

// ---------------------------------------------------------------------------
// Patterns

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // Greedy scan with one resume point: on a mismatch, the last "*" takes
  // one more character. Same results as trying every split, without the
  // exponential cost.
  // A last pattern character that is no wildcard must be the last text
  // character.
  if (!pattern.empty()) {
    // This rejects at once, so "AB" against "AC" never enters the scan.
    const char last = pattern.back();
    if (last != '*' && last != '?' && (text.empty() || text.back() != last)) return false;
  }
  size_t p = 0, t = 0;
  // starP stays npos until a "*" is met; starT is where that star's match ends so far.
  size_t starP = std::string_view::npos, starT = 0;
  const size_t np = pattern.size(), nt = text.size();
  while (t < nt) {
    if (p < np && pattern[p] == '*') {
      if (p + 1 == np) return true;
      starP = p++;
      starT = t;
    } else if (p < np && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // The star swallows one more character: "A*C" on "ABBC" tries "C" at text positions 1, 2 and
      // 3, and matches at 3.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < np && pattern[p] == '*') ++p;
  return p == np;
}

std::string GetPhraseHead(std::string_view entry) {
  const size_t u = entry.find('_');
  return u == std::string_view::npos ? std::string() : std::string(entry.substr(0, u));
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// ---------------------------------------------------------------------------
// Rules

int RuleOperatorFromText(std::string_view text) {
  // The whole text must match exactly, so "not near" or "NOT  NEAR" give OpUnknown.
  static const std::pair<std::string_view, int> kOps[] = {
      {"AND", OpAnd},       {"OR", OpOr},         {"NEAR", OpNear},
      {"BEFORE", OpBefore}, {"AFTER", OpAfter},   {"NOT", OpNot},
      {"NOT NEAR", OpNotNear}, {"NOT BEFORE", OpNotBefore}, {"NOT AFTER", OpNotAfter},
  };
  for (const auto& [name, code] : kOps)
    if (text == name) return code;
  return OpUnknown;
}

namespace dictmatch {
// Strips spaces only, then takes one optional sign and then digits. "", "-" and "1e3" fail, as
// does anything above 1,000,000,000, which keeps the value inside int. value is written only on
// success: " -12 " gives -12.
bool ReadInteger(std::string_view s, int& value) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 1'000'000'000) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}
}  // namespace dictmatch

RuleInfo ParseRuleLine(std::string_view line, bool* knownOperators) {
  RuleInfo rule;
  bool known = true;
  // A line without "[" is all name, and every other field is left empty.
  const size_t open = line.find('[');
  std::string_view name = line.substr(0, open);
  if (open != std::string_view::npos && !name.empty() && name.back() == ' ') name.remove_suffix(1);
  rule.Name = std::string(name);

  std::string rest = open == std::string_view::npos ? std::string() : std::string(line.substr(open + 1));
  // Byte 160 and "]" both become tabs, so the fields are read by position and the weight lands
  // after the last rule field.
  for (char& c : rest)
    if (static_cast<unsigned char>(c) == 160 || c == ']') c = '\t';
  auto op = [&known](const std::string& text) {
    const int code = RuleOperatorFromText(text);
    if (code == OpUnknown) known = false;
    return code;
  };
  rule.Term1 = GetTabField(rest, 1);
  rule.Op1 = op(GetTabField(rest, 2));
  rule.Term2 = GetTabField(rest, 3);
  // Field 5 repeats term1 and is not read.
  const std::string f4 = GetTabField(rest, 4);
  if (f4 == "|" || f4 == "&") {
    rule.Connector = f4 == "|" ? 2 : 1;
    rule.Op2 = op(GetTabField(rest, 6));
    rule.Term3 = GetTabField(rest, 7);
  }
  // Without a distance, the next field is the weight, e.g. " (3)"; ReadInteger refuses it, so
  // Distance stays 0. "C" and unknown letters give scope 0.
  const size_t slash = rest.rfind('/');
  if (slash != std::string::npos) {
    const std::string tail = rest.substr(slash + 1);
    switch (tail.empty() ? '\0' : tail[0]) {
      case 'D': rule.Scope = 1; break;
      case 'P': rule.Scope = 2; break;
      case 'S': rule.Scope = 3; break;
      default: rule.Scope = 0; break;
    }
    int distance = 0;
    if (dictmatch::ReadInteger(GetTabField(tail, 2), distance)) rule.Distance = distance;
  }
  if (knownOperators) *knownOperators = known;
  return rule;
}

int64_t EvaluateRules(const std::vector<RuleInfo>& rules, const std::vector<TermRow>& rows,
                      const std::function<void(size_t rule)>& fire) {
  using dictmatch::PartHolds;
  using dictmatch::PartnerIndex;
  int64_t fired = 0;
  for (size_t r = 0; r < rules.size(); ++r) {
    const RuleInfo& rule = rules[r];
    const bool hasPart2 = rule.Connector != 0;
    // Partner indexes are built only when some row can anchor the rule.
    bool anyAnchor = false;
    for (const TermRow& row : rows)
      if (row.Term == rule.Term1 || row.Term == rule.Term2 || (hasPart2 && row.Term == rule.Term3)) {
        anyAnchor = true;
        break;
      }
    if (!anyAnchor) continue;
    const PartnerIndex partners2(rows, rule.Term2, rule.Scope);
    const PartnerIndex partners3(rows, hasPart2 ? rule.Term3 : std::string(), rule.Scope);
    for (const TermRow& anchor : rows) {
      const std::string& t = anchor.Term;
      bool part1;
      // OR holds for any row of term1 or term2 without partners. Every other operator needs a
      // term1 anchor tested against the term2 rows.
      if (rule.Op1 == OpOr)
        part1 = t == rule.Term1 || t == rule.Term2;
      else
        part1 = t == rule.Term1 && PartHolds(rule.Op1, anchor, partners2, rule.Distance, rule.Term1 == rule.Term2);
      bool holds = part1;
      if (hasPart2) {
        // With "|", part 2 is worked out only when part 1 failed; with "&", only when part 1 held.
        // Otherwise part 2 could not change the result.
        const bool needPart2 = rule.Connector == 2 ? !part1 : part1;
        bool part2 = false;
        if (needPart2) {
          if (rule.Op2 == OpOr)
            part2 = t == rule.Term1 || t == rule.Term3;
          else
            part2 = t == rule.Term1 &&
                    PartHolds(rule.Op2, anchor, partners3, rule.Distance, rule.Term1 == rule.Term3);
        }
        holds = rule.Connector == 2 ? (part1 || part2) : (part1 && part2);
      }
      if (holds) {
        ++fired;
        fire(r);
      }
    }
  }
  return fired;
}

// ---------------------------------------------------------------------------
// Match lists

void IndexWildcardList(TS_StringList& list, std::array<int, 26>* letterIndex) {
  // h stops at the last item or at an empty entry; items h..count-1 are then reversed in place.
  const int count = list.Count();
  int h = 0;
  while (h < count - 1 && !list.Strings(h).empty() && dictmatch::IsWildChar(list.Strings(h)[0])) ++h;
  for (int i = h, j = count - 1; i < j; ++i, --j) list.ExchangeItems(i, j);
  if (!letterIndex) return;
  // Each uppercase letter takes the first position of its run; items before h begin with a
  // wildcard and never count.
  letterIndex->fill(-1);
  char previous = '\0';
  for (int i = 0; i < count; ++i) {
    const std::string& s = list.Strings(i);
    if (s.empty()) continue;
    const char c = s[0];
    if (c >= 'A' && c <= 'Z' && c != previous) {
      (*letterIndex)[static_cast<size_t>(c - 'A')] = i;
      previous = c;
    }
  }
  // Missing letters point one past the end; an empty list leaves every slot at 0.
  for (int& slot : *letterIndex)
    if (slot == -1) slot = count;
}

// The word cache is cleared too, since its results refer to the old lists.
void MatchLists::Clear() {
  WildList.Clear();
  WildList.SetSorted(false);
  Phrases.Clear();
  Phrases.SetSorted(false);
  PhraseHeads.Clear();
  PhraseHeads.SetSorted(false);
  HasWildcards = HasPhrases = false;
  LetterIndex.fill(0);
  leading_.clear();
  for (auto& v : byFirst_) v.clear();
  phraseParts_.clear();
  phraseHeads_.clear();
  exactHeads_.clear();
  wildHeads_.clear();
  cacheOwner_ = nullptr;
  exact_ = {};
  exactCount_ = 0;
  exactChanges_ = 0;
  cache_.clear();
}

void MatchLists::Build(const StringList& mainList, bool fillLetterIndex) {
  Clear();
  WildList.SetDuplicates(Duplicates::Accept);
  Phrases.SetDuplicates(Duplicates::Accept);
  PhraseHeads.SetDuplicates(Duplicates::Accept);
  bool wildHead = false;
  for (int i = 0; i < mainList.Count(); ++i) {
    const std::string& entry = mainList.Strings(i);
    const bool wild = HasWildcard(entry);
    const bool phrase = entry.find('_') != std::string::npos;
    if (wild) HasWildcards = true;
    // "A*" and "A_B" both land in WildList, but "AB" does not.
    if (wild || phrase) WildList.Add(entry);
    if (wild && !entry.empty() && dictmatch::IsWildChar(entry[0])) leading_.push_back(entry);
    if (phrase) {
      HasPhrases = true;
      Phrases.Add(entry);
      std::string head = GetPhraseHead(entry);
      if (HasWildcard(head)) wildHead = true;
      PhraseHeads.Add(std::move(head));
    }
  }
  if (wildHead) PhraseHeads.Clear();
  // The loops below run after this, so their indexes are positions in Phrases as it now stands.
  Phrases.SetSorted(true);
  PhraseHeads.SetSorted(true);
  IndexWildcardList(WildList, fillLetterIndex ? &LetterIndex : nullptr);
  if (!fillLetterIndex) LetterIndex.fill(0);

  // Every pattern that does not begin with a wildcard, by its first byte,
  // in the list's order; the leading-wildcard patterns are tested for every
  // word (collected above in the main list's order).
  for (int i = 0; i < WildList.Count(); ++i) {
    const std::string& p = WildList.Strings(i);
    if (p.empty() || dictmatch::IsWildChar(p[0])) continue;
    Pattern pattern;
    pattern.text = p;
    // "ABC*" gives prefixLength 3, prefix 0x434241 and mask 0xFFFFFF. Prefixes longer than 8 bytes
    // are screened on their first 8 only, and WildcardMatch decides the rest.
    pattern.prefixLength = std::min(p.find_first_of("*?"), p.size());
    pattern.prefix = dictmatch::PackedHead(p, pattern.prefixLength);
    pattern.prefixMask = dictmatch::PackedHead(std::string(8, '\xff'), pattern.prefixLength);
    byFirst_[static_cast<unsigned char>(p[0])].push_back(std::move(pattern));
  }
  for (int i = 0; i < Phrases.Count(); ++i) {
    const std::string& p = Phrases.Strings(i);
    std::vector<std::string> parts;
    size_t start = 0;
    // "A__B" splits into "A", "" and "B"; parts[0] always exists.
    for (;;) {
      const size_t u = p.find('_', start);
      parts.emplace_back(p.substr(start, u == std::string::npos ? std::string::npos : u - start));
      if (u == std::string::npos) break;
      start = u + 1;
    }
    phraseHeads_.push_back(parts[0]);
    // As i rises, both head lists stay in increasing order, which the merge in PhraseCandidates
    // needs.
    if (HasWildcard(parts[0]))
      wildHeads_.push_back(i);
    else
      exactHeads_[parts[0]].push_back(i);
    phraseParts_.push_back(std::move(parts));
  }
  // Only the first of equal entries is indexed, where IndexOf would find it.
  for (int i = 0; i < mainList.Count(); ++i) {
    const std::string& entry = mainList.Strings(i);
    const uint64_t h = HashWord(entry);
    if (exact_.Find(entry, h) < 0) exact_[exact_.Add(entry, h)].index = i;
  }
  // These let Indexes tell whether this list is still the one the stored views point into.
  exactCount_ = mainList.Count();
  exactChanges_ = mainList.Changes();
  cacheOwner_ = &mainList;
}

const std::string* MatchLists::FirstMatchingPattern(std::string_view word) const {
  if (word.empty()) return nullptr;
  for (const std::string& p : leading_)
    if (WildcardMatch(p, word)) return &p;
  // Each pattern is screened by length and packed prefix first, so "CA" skips "CAT*" because it is
  // shorter than that prefix.
  const uint64_t head = dictmatch::PackedHead(word, word.size());
  for (const Pattern& p : byFirst_[static_cast<unsigned char>(word[0])]) {
    if (word.size() < p.prefixLength || (head & p.prefixMask) != p.prefix) continue;
    if (WildcardMatch(p.text, word)) return &p.text;
  }
  return nullptr;
}

void MatchLists::PhraseCandidates(std::string_view word, std::vector<int>& out) const {
  out.clear();
  if (Phrases.Empty() || word.empty()) return;
  // Exact heads are taken without a test and wildcard heads are tested, then the two are merged in
  // Phrases order. Exact [2, 7] and wildcard [4, 9] give 2, 4, 7, 9, less any wildcard head that
  // fails.
  auto exact = exactHeads_.find(std::string(word));
  const std::vector<int>* a = exact == exactHeads_.end() ? nullptr : &exact->second;
  size_t ia = 0, iw = 0;
  const size_t na = a ? a->size() : 0;
  // Merge the two increasing position lists.
  while (ia < na || iw < wildHeads_.size()) {
    if (iw < wildHeads_.size() && (ia >= na || wildHeads_[iw] < (*a)[ia])) {
      const int i = wildHeads_[iw++];
      if (WildcardMatch(phraseHeads_[static_cast<size_t>(i)], word)) out.push_back(i);
    } else {
      out.push_back((*a)[ia++]);
    }
  }
}

MatchLists::CachedWord* MatchLists::Cached(const std::string& word) {
  auto it = cache_.find(word);
  return it == cache_.end() ? nullptr : &it->second;
}

MatchLists::CachedWord& MatchLists::Remember(const std::string& word, CachedWord entry) {
  // The next overflowing call overwrites overflow_, so the returned reference holds only until
  // then.
  if (cache_.size() >= kMaxCachedWords) {
    overflow_ = std::move(entry);
    return overflow_;
  }
  // An entry already cached for word is kept, and the new one is dropped.
  return cache_.emplace(word, std::move(entry)).first->second;
}

}  // namespace lexi
