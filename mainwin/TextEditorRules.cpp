#include "mainwin/TextEditorRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "engine/DictionaryMatch.h"
#include "engine/HostVariables.h"
#include "platform/Cp1252.h"

namespace lexi {

// ---------------------------------------------------------------------------
// The highlight plan

namespace {

std::string Underscores(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

const std::string& CategoryOf(const StringList& list, int i) {
  static const std::string none;
  const auto& t = list.TypeS(i);
  return t ? t->Text : none;
}

// A matched word as written, and the form entries are compared with (its
// lemma when lemmatizing, in the entries' letter case).
struct MatchedForm {
  std::string Raw;
  std::string Key;
};

std::vector<MatchedForm> MatchedForms(const HighlightPlanInput& in) {
  std::vector<MatchedForm> out;
  if (!in.MatchedWords) return out;
  out.reserve(static_cast<size_t>(in.MatchedWords->Count()));
  for (int i = 0; i < in.MatchedWords->Count(); ++i) {
    const std::string& raw = in.MatchedWords->Strings(i);
    std::string key = in.Lemma ? in.Lemma(raw) : raw;
    if (!in.CaseSensitive) key = cp1252::ToUpper(key);
    out.push_back({raw, std::move(key)});
  }
  return out;
}

class PlanBuilder {
 public:
  void Add(const std::string& text, HighlightColors colors) {
    if (text.empty() || !seen_.insert(text).second) return;
    plan_.push_back({text, colors});
  }
  std::vector<HighlightWord> Take() { return std::move(plan_); }

 private:
  std::vector<HighlightWord> plan_;
  std::unordered_set<std::string> seen_;
};

// The index of the first entry of the inclusion list that WildcardMatch
// accepts for key: the exact entry or a pattern, whichever comes first.
// Patterns are grouped by their first character, so a word is tried only
// against those that can match it: the ones of its first character and
// the ones that start with a wildcard.
class FirstMatchingEntry {
 public:
  explicit FirstMatchingEntry(const StringList& list) : list_(list) {
    for (int i = 0; i < list.Count(); ++i) {
      const std::string& e = list.Strings(i);
      if (!HasWildcard(e)) continue;
      const unsigned char c = static_cast<unsigned char>(e[0]);
      (c == '*' || c == '?' ? open_ : byFirst_[c]).push_back(i);
    }
  }
  int Find(const std::string& key) const {
    int best = -1;
    int exact = 0;
    if (list_.Find(key, exact) && list_.Strings(exact) == key) best = exact;
    static const std::vector<int> none;
    const std::vector<int>& first = key.empty() ? none : byFirst_[static_cast<unsigned char>(key[0])];
    // Both lists ascend: walk them merged, stop at the first match.
    size_t a = 0, b = 0;
    while (a < first.size() || b < open_.size()) {
      const bool takeA = b >= open_.size() || (a < first.size() && first[a] < open_[b]);
      const int p = takeA ? first[a++] : open_[b++];
      if (best >= 0 && p > best) break;
      if (WildcardMatch(list_.Strings(p), key)) return p;
    }
    return best;
  }

 private:
  const StringList& list_;
  std::array<std::vector<int>, 256> byFirst_;
  std::vector<int> open_;  // patterns that start with "*" or "?"
};

std::vector<HighlightWord> PlanAllCategories(const HighlightPlanInput& in, const std::vector<MatchedForm>& matched) {
  PlanBuilder plan;
  const StringList& list = *in.InclusionList;
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    if (in.Progress && i % 48 == 0) in.Progress(100.0 * i / std::max(1, n));
    const std::string& entry = list.Strings(i);
    if (entry.find('_') != std::string::npos || HasWildcard(entry)) continue;
    const std::string& category = CategoryOf(list, i);
    if (!in.KeywordFreqList || in.KeywordFreqList->IndexOf(category) < 0) continue;
    plan.Add(entry, ColorsOfKeyword(in.Colors, category));
  }
  const FirstMatchingEntry first(list);
  for (const MatchedForm& m : matched) {
    const int e = first.Find(m.Key);
    if (e < 0) continue;
    plan.Add(Underscores(m.Raw), ColorsOfKeyword(in.Colors, CategoryOf(list, e)));
  }
  return plan.Take();
}

std::vector<HighlightWord> PlanOneCategory(const HighlightPlanInput& in, const std::vector<MatchedForm>& matched) {
  const StringList& list = *in.InclusionList;
  // The words of the category: its entries (phrases with spaces) and the
  // matched words that its entries stand for.
  std::unordered_set<std::string> collected;
  for (int i = 0; i < list.Count(); ++i) {
    if (CategoryOf(list, i) != in.Category) continue;
    const std::string& entry = list.Strings(i);
    collected.insert(Underscores(entry));
    const bool wild = HasWildcard(entry);
    for (const MatchedForm& m : matched)
      if (wild ? WildcardMatch(entry, m.Key) : m.Key == entry) collected.insert(Underscores(m.Raw));
  }
  const HighlightColors blue{kHighlightBlue, kSystemWindowColor};
  const HighlightColors black{kBlack, kSystemWindowColor};
  PlanBuilder plan;
  auto add = [&](const std::string& shown, const std::string& caseKey) {
    plan.Add(shown, collected.count(shown) || collected.count(caseKey) ? blue : black);
  };
  // Phrases first, then single words.
  for (int pass = 0; pass < 2; ++pass) {
    const bool phrases = pass == 0;
    for (int i = 0; i < list.Count(); ++i) {
      const std::string& entry = list.Strings(i);
      if (HasWildcard(entry) || (entry.find('_') != std::string::npos) != phrases) continue;
      add(Underscores(entry), Underscores(entry));
    }
    for (const MatchedForm& m : matched)
      if ((m.Raw.find('_') != std::string::npos) == phrases) add(Underscores(m.Raw), Underscores(m.Key));
  }
  return plan.Take();
}

}  // namespace

HighlightColors ColorsOfKeyword(const KeywordColors* colors, const std::string& keyword) {
  HighlightColors c;
  if (!colors) return c;
  const auto it = colors->find(keyword);
  if (it == colors->end()) return c;
  c.Font = it->second.Font;
  c.Background = it->second.Background == kNoBackground ? kSystemWindowColor : it->second.Background;
  return c;
}

std::vector<HighlightWord> MakeHighlightPlan(const HighlightPlanInput& in) {
  if (!in.InclusionList) return {};
  const std::vector<MatchedForm> matched = MatchedForms(in);
  if (in.Category == kAllCategories) {
    std::vector<HighlightWord> plan = PlanAllCategories(in, matched);
    if (in.Progress) in.Progress(100.0);
    return plan;
  }
  return PlanOneCategory(in, matched);
}

// ---------------------------------------------------------------------------
// The highlighter

namespace {

std::vector<std::string> SplitWords(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xA0'; }

}  // namespace

WordHighlighter::WordHighlighter(const std::vector<HighlightWord>& plan, bool caseSensitive, const CharSet& wordChars)
    : caseSensitive_(caseSensitive), wordChars_(wordChars) {
  for (const HighlightWord& w : plan) {
    Entry e;
    for (const std::string& part : SplitWords(w.Text)) e.Words.push_back(Key(part));
    if (e.Words.empty()) continue;
    e.Colors = w.Colors;
    std::vector<Entry>& list = byHead_[e.Words.front()];
    // The first entry planned for a text keeps it.
    const bool again = std::any_of(list.begin(), list.end(), [&](const Entry& x) { return x.Words == e.Words; });
    if (!again) list.push_back(std::move(e));
  }
  for (auto& [head, list] : byHead_)
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.Words.size() > b.Words.size(); });
}

std::string WordHighlighter::Key(std::string_view word) const {
  return caseSensitive_ ? std::string(word) : cp1252::ToUpper(word);
}

void WordHighlighter::Spans(std::string_view text, std::vector<KeywordSpan>& out) const {
  if (byHead_.empty()) return;
  const auto isWord = [&](size_t i) { return wordChars_.Contains(static_cast<unsigned char>(text[i])); };
  // The words of the line: start and end.
  struct Word {
    size_t Start, End;
  };
  std::vector<Word> words;
  for (size_t i = 0; i < text.size();) {
    if (!isWord(i)) {
      ++i;
      continue;
    }
    const size_t s = i;
    while (i < text.size() && isWord(i)) ++i;
    words.push_back({s, i});
  }
  std::string key;
  for (size_t w = 0; w < words.size(); ++w) {
    key = Key(text.substr(words[w].Start, words[w].End - words[w].Start));
    const auto it = byHead_.find(key);
    if (it == byHead_.end()) continue;
    for (const Entry& e : it->second) {
      if (w + e.Words.size() > words.size()) continue;
      bool ok = true;
      for (size_t k = 1; k < e.Words.size() && ok; ++k) {
        const Word& prev = words[w + k - 1];
        const Word& cur = words[w + k];
        for (size_t g = prev.End; g < cur.Start && ok; ++g) ok = IsBlank(text[g]);
        ok = ok && Key(text.substr(cur.Start, cur.End - cur.Start)) == e.Words[k];
      }
      if (!ok) continue;
      const size_t end = words[w + e.Words.size() - 1].End;
      out.push_back({words[w].Start, end - words[w].Start, true, true, e.Colors});
      w += e.Words.size() - 1;
      break;
    }
  }
}

void MarkSpans(std::string_view text, int& state, std::vector<KeywordSpan>& out) {
  // Each mark is a run from its opening character (or the line start when
  // it was open already) to its closing character (or the line end).
  const auto run = [&](int bit, char open, char close, bool font) {
    size_t i = 0;
    bool inside = (state & bit) != 0;
    size_t start = 0;
    for (; i < text.size(); ++i) {
      if (!inside && text[i] == open) {
        inside = true;
        start = i;
      } else if (inside && text[i] == close) {
        inside = false;
        KeywordSpan s{start, i + 1 - start, font, !font, {}};
        (font ? s.Colors.Font : s.Colors.Background) = font ? kBraceNavy : kBracketYellow;
        out.push_back(s);
      }
    }
    if (inside) {
      KeywordSpan s{start, text.size() - start, font, !font, {}};
      (font ? s.Colors.Font : s.Colors.Background) = font ? kBraceNavy : kBracketYellow;
      if (s.Length > 0) out.push_back(s);
      state |= bit;
    } else {
      state &= ~bit;
    }
  };
  run(1, '{', '}', true);
  run(2, '[', ']', false);
}

// ---------------------------------------------------------------------------
// Words and selections

TextRange WordAtCaret(std::string_view text, TextRange sel, const CharSet* wordChars) {
  const auto inWord = [&](int i) {
    const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    return cp1252::IsLetter(c) || (wordChars && wordChars->Contains(c));
  };
  const int length = static_cast<int>(text.size());
  return SelectWordAtCaret(length, std::clamp(sel.Start, 0, length), std::clamp(sel.End, 0, length), inWord,
                           wordChars ? 100 : length);
}

std::string DictionaryEntryText(std::string_view word) {
  size_t a = 0;
  size_t b = word.size();
  while (a < b && word[a] == ' ') ++a;
  while (b > a && word[b - 1] == ' ') --b;
  std::string out(word.substr(a, b - a));
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

std::optional<std::string> JoinWithHyphens(std::string_view selection, const CharSet& wordChars) {
  if (selection.size() > 255) return std::nullopt;
  std::string out(selection);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!cp1252::IsLetter(u) && !wordChars.Contains(u)) c = '-';
  }
  return out;
}

std::optional<size_t> OpeningPosition(std::string_view text, std::string_view startWord,
                                      std::string_view startContext, const CharSet& wordChars) {
  if (startWord.empty()) return std::nullopt;
  const auto isWord = [&](char c) { return wordChars.Contains(static_cast<unsigned char>(c)); };
  for (size_t at = text.find(startWord); at != std::string_view::npos; at = text.find(startWord, at + 1)) {
    const size_t after = at + startWord.size();
    size_t t = after;
    size_t c = 0;
    bool ok = true;
    while (ok) {
      while (c < startContext.size() && !isWord(startContext[c])) ++c;
      if (c >= startContext.size()) break;
      while (t < text.size() && !isWord(text[t])) ++t;
      ok = t < text.size() && text[t] == startContext[c];
      ++t;
      ++c;
    }
    if (ok) return after;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The case display

std::string SideGridValueText(const std::string& value, const std::function<std::string(const std::string&)>& valueLabel) {
  if (value.size() > 20) return value;
  const std::string trimmed = [&] {
    size_t a = 0, b = value.size();
    while (a < b && value[a] == ' ') ++a;
    while (b > a && value[b - 1] == ' ') --b;
    return value.substr(a, b - a);
  }();
  if (!trimmed.empty()) {
    char* end = nullptr;
    const double x = std::strtod(trimmed.c_str(), &end);
    if (end && *end == '\0' && (x == MissingValue || x == static_cast<double>(MissingInteger))) return {};
  }
  return valueLabel ? valueLabel(value) : value;
}

std::string SideGridNameText(std::string_view name) { return std::string(name) + ":"; }

std::string CaseCaption(const std::vector<std::pair<std::string, std::string>>& crossLabels) {
  std::string caption = "  ";
  for (const auto& [name, label] : crossLabels) caption += name + ": " + label + "  ";
  return caption;
}

std::string CasePositionText(uint64_t position, uint64_t count) {
  return std::to_string(position) + " / " + std::to_string(count);
}

// ---------------------------------------------------------------------------
// Searching

namespace {

bool WholeWordAt(std::string_view text, size_t at, size_t len, const CharSet& wordChars) {
  const auto isWord = [&](size_t i) { return wordChars.Contains(static_cast<unsigned char>(text[i])); };
  return (at == 0 || !isWord(at - 1)) && (at + len >= text.size() || !isWord(at + len));
}

}  // namespace

std::optional<size_t> FindInText(std::string_view text, std::string_view pattern, size_t from,
                                 const TextFindOptions& o, const CharSet& wordChars) {
  if (pattern.empty() || pattern.size() > text.size()) return std::nullopt;
  const auto same = [&](size_t at) {
    if (o.MatchCase) return text.compare(at, pattern.size(), pattern) == 0;
    for (size_t k = 0; k < pattern.size(); ++k)
      if (cp1252::ToUpper(static_cast<unsigned char>(text[at + k])) !=
          cp1252::ToUpper(static_cast<unsigned char>(pattern[k])))
        return false;
    return true;
  };
  const auto accept = [&](size_t at) { return !o.WholeWord || WholeWordAt(text, at, pattern.size(), wordChars); };
  if (o.Forward) {
    // Candidates are the places of the pattern's first character in either
    // letter case (memchr), so a text without it is read once.
    const unsigned char c0 = static_cast<unsigned char>(pattern[0]);
    const unsigned char up = o.MatchCase ? c0 : cp1252::ToUpper(c0);
    const unsigned char low = o.MatchCase ? c0 : cp1252::ToLower(up);
    const size_t last = text.size() - pattern.size();
    size_t at = std::min(from, text.size());
    while (at <= last) {
      const void* a = std::memchr(text.data() + at, up, last + 1 - at);
      const void* b = low == up ? nullptr : std::memchr(text.data() + at, low, last + 1 - at);
      if (!a && !b) return std::nullopt;
      const char* hit = !a ? static_cast<const char*>(b)
                           : !b ? static_cast<const char*>(a)
                                : std::min(static_cast<const char*>(a), static_cast<const char*>(b));
      at = static_cast<size_t>(hit - text.data());
      if (same(at) && accept(at)) return at;
      ++at;
    }
    return std::nullopt;
  }
  if (from < pattern.size()) return std::nullopt;
  for (size_t at = std::min(from, text.size()) - pattern.size() + 1; at-- > 0;)
    if (same(at) && accept(at)) return at;
  return std::nullopt;
}

int ReplaceAllInText(std::string& text, std::string_view pattern, std::string_view replacement, size_t from,
                     const TextFindOptions& options, const CharSet& wordChars) {
  TextFindOptions forward = options;
  forward.Forward = true;
  int n = 0;
  std::string out;
  size_t copied = 0;
  size_t pos = from;
  while (const std::optional<size_t> at = FindInText(text, pattern, pos, forward, wordChars)) {
    out.append(text, copied, *at - copied);
    out.append(replacement);
    copied = *at + pattern.size();
    pos = copied;
    ++n;
  }
  if (n == 0) return 0;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return n;
}

std::string ReplacementsMessage(int count) { return std::to_string(count) + " replacements"; }

}  // namespace lexi
