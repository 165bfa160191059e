/*
 * Builds the editor's highlight plan from the inclusion list and the matched words, compiles it
 * into a lookup that finds keyword and phrase spans in a line, and holds the editor's smaller text
 * rules: brace and bracket marks, word and selection helpers, case-display strings, and find and
 * replace. MakeHighlightPlan returns each text once, in plan order, with its colours, a "_" shown
 * as a space. WordHighlighter splits each planned text at spaces into case-mapped pieces and
 * groups entries by first piece in a hash table, so Spans looks up each line word once and tries
 * that group's longest phrases first.
 */
#include "mainwin/TextEditorRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>

#include "engine/DictionaryMatch.h"
#include "engine/HostVariables.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace {

// FNV-1a over the bytes of text as byteOf maps them, folded to 32 bits: the
// hash of the plan's word table and of the highlighter's look-up table.
template <typename ByteOf>
uint32_t FoldedFnv1a(std::string_view text, ByteOf byteOf) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : text) h = (h ^ byteOf(static_cast<unsigned char>(c))) * 1099511628211ull;
  // The high 32 bits are XORed into the low 32 before truncating, so both halves of the 64-bit
  // state affect the result.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

// ---------------------------------------------------------------------------
// The highlight plan

namespace {

const std::string& CategoryOf(const StringList& list, int i) {
  // Static, so the returned reference stays valid for entries without a category.
  static const std::string none;
  const auto& t = list.TypeS(i);
  return t ? t->Text : none;
}

// A matched word as written, and the form entries are compared with (its
// lemma when lemmatizing, in the entries' letter case).
struct MatchedForm {
  const std::string* Raw = nullptr;
  std::string Key;
};

std::vector<MatchedForm> MatchedForms(const HighlightPlanInput& in) {
  std::vector<MatchedForm> out;
  if (!in.MatchedWords) return out;
  // One form per matched word, in list order; Raw points into the matched word list, which must
  // outlive the forms.
  out.resize(static_cast<size_t>(in.MatchedWords->Count()));
  for (int i = 0; i < in.MatchedWords->Count(); ++i) {
    MatchedForm& m = out[static_cast<size_t>(i)];
    m.Raw = &in.MatchedWords->Strings(i);
    // Without a Lemma callback the key is the word itself; without case sensitivity it is also
    // upper-cased byte by byte in cp1252, e.g. "dogs" becomes "DOGS".
    m.Key = in.Lemma ? in.Lemma(*m.Raw) : *m.Raw;
    if (!in.CaseSensitive)
      for (char& c : m.Key) c = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(c)));
  }
  return out;
}

// A text as shown: "_" as spaces. Only texts with "_" are copied.
class Shown {
 public:
  // When the text had "_", the view points into buffer_ and is valid only until the next call on
  // the same object; callers needing two views at once use two Shown objects.
  std::string_view operator()(const std::string& s) {
    if (s.find('_') == std::string::npos) return s;
    buffer_ = s;
    std::replace(buffer_.begin(), buffer_.end(), '_', ' ');
    return buffer_;
  }

 private:
  std::string buffer_;
};

// The plan in order, each text once: an open-addressing set of the
// planned texts (hash and plan index), sized for the words to come.
class PlanBuilder {
 public:
  explicit PlanBuilder(size_t capacity) {
    plan_.reserve(capacity);
    Resize(capacity);
  }
  void Add(std::string_view text, HighlightColors colors) {
    // Empty texts are never planned, and a text already planned keeps its first colours, so adding
    // it again does nothing.
    if (text.empty()) return;
    const uint32_t hash = HashOf(text);
    size_t at = Probe(text, hash);
    if (slots_[at].Index != kEmpty) return;
    // Keeps the table at most three-quarters full, so Probe always reaches an empty slot. E.g.
    // with 16 slots the 13th text (4 × 13 = 52 > 48) calls Resize(40), giving 64 slots; the slot
    // is probed again because the table was rebuilt.
    if (4 * (plan_.size() + 1) > 3 * slots_.size()) {
      Resize(2 * plan_.size() + 16);
      at = Probe(text, hash);
    }
    slots_[at] = {hash, static_cast<uint32_t>(plan_.size())};
    plan_.push_back({std::string(text), colors});
  }
  // Probe stops at the slot holding text or at an empty slot, so the slot's index tells whether
  // text is planned.
  bool Seen(std::string_view text) const { return slots_[Probe(text, HashOf(text))].Index != kEmpty; }
  std::vector<HighlightWord> Take() { return std::move(plan_); }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  struct Slot {
    uint32_t Hash = 0;
    uint32_t Index = kEmpty;
  };
  static uint32_t HashOf(std::string_view text) {
    return FoldedFnv1a(text, [](unsigned char c) { return c; });
  }
  size_t Probe(std::string_view text, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    // Linear probing: a used slot is passed over unless both its stored hash and its text match.
    while (slots_[at].Index != kEmpty && (slots_[at].Hash != hash || plan_[slots_[at].Index].Text != text))
      at = (at + 1) & mask;
    return at;
  }
  void Resize(size_t capacity) {
    size_t size = 16;
    while (size < capacity + capacity / 2) size *= 2;
    slots_.assign(size, Slot{});
    for (uint32_t i = 0; i < plan_.size(); ++i) slots_[Probe(plan_[i].Text, HashOf(plan_[i].Text))] = {HashOf(plan_[i].Text), i};
  }
  std::vector<HighlightWord> plan_;
  std::vector<Slot> slots_;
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
      // Only wildcard entries are grouped, and such an entry is not empty, so e[0] exists; indices
      // are pushed in list order, so each group ascends.
      const unsigned char c = static_cast<unsigned char>(e[0]);
      (c == '*' || c == '?' ? open_ : byFirst_[c]).push_back(i);
    }
  }
  int Find(const std::string& key) const {
    int best = -1;
    int exact = 0;
    // The exact entry counts only when the list's Find reports it and the entry is byte-equal to
    // key.
    if (list_.Find(key, exact) && list_.Strings(exact) == key) best = exact;
    static const std::vector<int> none;
    const std::vector<int>& first = key.empty() ? none : byFirst_[static_cast<unsigned char>(key[0])];
    // Both lists ascend: walk them merged, stop at the first match.
    size_t a = 0, b = 0;
    while (a < first.size() || b < open_.size()) {
      const bool takeA = b >= open_.size() || (a < first.size() && first[a] < open_[b]);
      const int p = takeA ? first[a++] : open_[b++];
      // A pattern after the exact entry cannot come first, so the walk ends. E.g. exact entry at 7
      // and patterns at 3 and 9: 3 is tried and returned if it matches; 9 stops the walk and 7 is
      // returned.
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

// Plans in two steps: first each plain entry whose category is in the keyword frequency list, in
// its category's colours; then each matched word not yet planned, coloured by the category of the
// first entry that accepts its key. Entries with "_" or wildcards reach the plan only through
// matched words.
std::vector<HighlightWord> PlanAllCategories(const HighlightPlanInput& in, const std::vector<MatchedForm>& matched) {
  const StringList& list = *in.InclusionList;
  const int n = list.Count();
  PlanBuilder plan(static_cast<size_t>(n) + matched.size());
  Shown shown;
  for (int i = 0; i < n; ++i) {
    // Progress is reported every 48 entries as a percentage of the list; max keeps the divisor at
    // least 1.
    if (in.Progress && i % 48 == 0) in.Progress(100.0 * i / std::max(1, n));
    const std::string& entry = list.Strings(i);
    if (entry.find('_') != std::string::npos || HasWildcard(entry)) continue;
    const std::string& category = CategoryOf(list, i);
    if (!in.KeywordFreqList || in.KeywordFreqList->IndexOf(category) < 0) continue;
    plan.Add(entry, ColorsOfKeyword(in.Colors, category));
  }
  const FirstMatchingEntry first(list);
  // The colours of an entry's category, looked up once per entry.
  std::vector<std::optional<HighlightColors>> colorsOf(static_cast<size_t>(n));
  for (const MatchedForm& m : matched) {
    const std::string_view text = shown(*m.Raw);
    if (plan.Seen(text)) continue;  // planned already: its first colours stay
    const int e = first.Find(m.Key);
    if (e < 0) continue;
    std::optional<HighlightColors>& c = colorsOf[static_cast<size_t>(e)];
    // Looked up on first need and cached by entry index, so many words matching one entry cost one
    // ColorsOfKeyword call.
    if (!c) c = ColorsOfKeyword(in.Colors, CategoryOf(list, e));
    plan.Add(text, *c);
  }
  return plan.Take();
}

std::vector<HighlightWord> PlanOneCategory(const HighlightPlanInput& in, const std::vector<MatchedForm>& matched) {
  const StringList& list = *in.InclusionList;
  // The words of the category: its entries (phrases with spaces) and the
  // matched words that its entries stand for.
  std::unordered_set<std::string> collected;
  Shown shown;
  for (int i = 0; i < list.Count(); ++i) {
    if (CategoryOf(list, i) != in.Category) continue;
    const std::string& entry = list.Strings(i);
    // Wildcard entries also add their own text; a matched word joins when its key equals the entry
    // or the pattern accepts it.
    collected.insert(std::string(shown(entry)));
    const bool wild = HasWildcard(entry);
    for (const MatchedForm& m : matched)
      if (wild ? WildcardMatch(entry, m.Key) : m.Key == entry) collected.insert(std::string(shown(*m.Raw)));
  }
  const HighlightColors blue{kHighlightBlue, kSystemWindowColor};
  const HighlightColors black{kBlack, kSystemWindowColor};
  PlanBuilder plan(static_cast<size_t>(list.Count()) + matched.size());
  std::string probe;
  // Copies into one reused string because the set is searched by std::string.
  const auto isCollected = [&](std::string_view text) {
    probe.assign(text);
    return collected.count(probe) != 0;
  };
  Shown shownKey;
  // Phrases first, then single words.
  for (int pass = 0; pass < 2; ++pass) {
    const bool phrases = pass == 0;
    for (int i = 0; i < list.Count(); ++i) {
      const std::string& entry = list.Strings(i);
      // Pass 0 takes entries with "_" (phrases), pass 1 the rest, so phrases come first in plan
      // order; wildcard entries are never planned here.
      if (HasWildcard(entry) || (entry.find('_') != std::string::npos) != phrases) continue;
      const std::string_view text = shown(entry);
      if (!plan.Seen(text)) plan.Add(text, isCollected(text) ? blue : black);
    }
    for (const MatchedForm& m : matched) {
      if ((m.Raw->find('_') != std::string::npos) != phrases) continue;
      const std::string_view text = shown(*m.Raw);
      if (plan.Seen(text)) continue;
      // Blue when the word's shown text or shown key is collected; shownKey has its own buffer, so
      // text, which may point into shown's buffer, stays valid.
      plan.Add(text, isCollected(text) || isCollected(shownKey(m.Key)) ? blue : black);
    }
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
  // kNoBackground becomes the system window colour; an unknown keyword or a missing map gives
  // default HighlightColors.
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

// '\xA0' is the cp1252 no-break space; only these characters may stand between the words of a
// phrase.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xA0'; }

}  // namespace

WordHighlighter::WordHighlighter(const std::vector<HighlightWord>& plan, bool caseSensitive, const WordRule& words)
    : words_(words) {
  // upper_ maps each byte to the table's case: unchanged when case-sensitive, cp1252 upper case
  // otherwise.
  for (int c = 0; c < 256; ++c)
    upper_[static_cast<size_t>(c)] = caseSensitive ? static_cast<unsigned char>(c) : cp1252::ToUpper(static_cast<unsigned char>(c));
  // The entries in plan order, their words in the table's case.
  std::vector<Entry> planned;
  planned.reserve(plan.size());
  std::vector<uint32_t> heads;
  heads.reserve(plan.size());
  size_t total = 0;
  for (const HighlightWord& w : plan) total += w.Text.size();
  chars_.reserve(total);
  for (const HighlightWord& w : plan) {
    // An entry's pieces are consecutive in pieces_ from FirstPiece, each an offset and length into
    // chars_, which holds all pieces mapped through upper_. E.g. "New  York" gives pieces NEW and
    // YORK, the extra space skipped; a text of spaces only gives none and is dropped.
    Entry e{static_cast<uint32_t>(pieces_.size()), 0, w.Colors};
    const std::string_view s = w.Text;
    for (size_t i = 0; i < s.size();) {
      while (i < s.size() && s[i] == ' ') ++i;
      const size_t start = i;
      while (i < s.size() && s[i] != ' ') ++i;
      if (i == start) continue;
      pieces_.push_back({static_cast<uint32_t>(chars_.size()), static_cast<uint32_t>(i - start)});
      for (size_t k = start; k < i; ++k) chars_ += static_cast<char>(upper_[static_cast<unsigned char>(s[k])]);
      ++e.Pieces;
    }
    if (e.Pieces == 0) continue;
    heads.push_back(HashOf(PieceText(e.FirstPiece)));
    planned.push_back(e);
  }
  // Grouped by first word; in a group the longest first, then plan order.
  std::vector<uint32_t> order(planned.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Entries with the same first piece become contiguous, more pieces first, so Spans tries "New
  // York City" before "New York" before "New"; equal lengths keep plan order.
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    if (heads[x] != heads[y]) return heads[x] < heads[y];
    const int c = PieceText(planned[x].FirstPiece).compare(PieceText(planned[y].FirstPiece));
    if (c != 0) return c < 0;
    if (planned[x].Pieces != planned[y].Pieces) return planned[x].Pieces > planned[y].Pieces;
    return x < y;
  });
  const auto sameWords = [&](const Entry& x, const Entry& y) {
    if (x.Pieces != y.Pieces) return false;
    for (uint32_t k = 0; k < x.Pieces; ++k)
      if (PieceText(x.FirstPiece + k) != PieceText(y.FirstPiece + k)) return false;
    return true;
  };
  // At least 16 and 1.5 × the entry count, and each group of same-head entries takes one slot, so
  // empty slots remain and probing ends.
  size_t size = 16;
  while (size < planned.size() + planned.size() / 2) size *= 2;
  slots_.assign(size, Slot{});
  entries_.reserve(planned.size());
  for (size_t g = 0; g < order.size();) {
    const uint32_t hash = heads[order[g]];
    const std::string_view head = PieceText(planned[order[g]].FirstPiece);
    const uint32_t first = static_cast<uint32_t>(entries_.size());
    size_t end = g;
    // One group: the sorted entries whose first piece equals this one, compared by hash and then
    // by text.
    for (; end < order.size() && heads[order[end]] == hash && PieceText(planned[order[end]].FirstPiece) == head; ++end) {
      const Entry& e = planned[order[end]];
      // The first entry planned for a text keeps it.
      bool again = false;
      // An entry with the same words as one already kept in this group is dropped; ties sort by
      // plan order, so the text planned first keeps its colours.
      for (size_t k = first; k < entries_.size() && !again; ++k) again = sameWords(entries_[k], e);
      if (!again) entries_.push_back(e);
    }
    size_t at = hash & (size - 1);
    while (slots_[at].Count != 0) at = (at + 1) & (size - 1);
    // Count is at least 1, since the group's first entry is always kept, and marks the slot used;
    // Head is the first piece, compared against line words.
    slots_[at] = {hash, first, static_cast<uint32_t>(entries_.size() - first), pieces_[entries_[first].FirstPiece]};
    g = end;
  }
}

uint32_t WordHighlighter::HashOf(std::string_view word) const {
  // Over the bytes in the table's case.
  return FoldedFnv1a(word, [this](unsigned char c) { return upper_[c]; });
}

// key must already be in the table's case; only text is mapped through upper_.
bool WordHighlighter::SameWord(std::string_view text, std::string_view key) const {
  if (text.size() != key.size()) return false;
  for (size_t k = 0; k < text.size(); ++k)
    if (upper_[static_cast<unsigned char>(text[k])] != static_cast<unsigned char>(key[k])) return false;
  return true;
}

const WordHighlighter::Slot* WordHighlighter::FindHead(std::string_view word) const {
  const uint32_t hash = HashOf(word);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if (s.Count == 0) return nullptr;
    if (s.Hash == hash && SameWord(word, {chars_.data() + s.Head.Offset, s.Head.Length})) return &s;
  }
}

void WordHighlighter::Spans(std::string_view text, std::vector<KeywordSpan>& out) const {
  if (entries_.empty()) return;
  // The words of the line: start and end.
  struct Word {
    size_t Start, End;
  };
  std::vector<Word> words;
  // WordRule decides where words start and end; i is its place in text, s and e the word found.
  for (size_t i = 0, s = 0, e = 0; words_.NextWord(text, i, s, e);) words.push_back({s, e});
  const auto wordText = [&](size_t w) { return text.substr(words[w].Start, words[w].End - words[w].Start); };
  for (size_t w = 0; w < words.size(); ++w) {
    const Slot* slot = FindHead(wordText(w));
    if (!slot) continue;
    for (uint32_t i = slot->First; i < slot->First + slot->Count; ++i) {
      const Entry& e = entries_[i];
      if (w + e.Pieces > words.size()) continue;
      bool ok = true;
      for (size_t k = 1; k < e.Pieces && ok; ++k) {
        const Word& prev = words[w + k - 1];
        const Word& cur = words[w + k];
        // Later words must be separated only by blanks, so "New, York" does not match "New York"
        // while "New  York" does; the first word already matched through FindHead.
        for (size_t g = prev.End; g < cur.Start && ok; ++g) ok = IsBlank(text[g]);
        ok = ok && SameWord(wordText(w + k), PieceText(e.FirstPiece + static_cast<uint32_t>(k)));
      }
      if (!ok) continue;
      const size_t end = words[w + e.Pieces - 1].End;
      // One span from the first word's start to the last word's end, with both colour flags set.
      out.push_back({words[w].Start, end - words[w].Start, true, true, e.Colors});
      // The matched words are skipped and no shorter entry is tried, so spans from this method
      // never overlap.
      w += e.Pieces - 1;
      break;
    }
  }
}

// Brace runs (bit 1 of state) get a navy font and bracket runs (bit 2) a yellow background; the
// two kinds are scanned independently and may overlap.
void MarkSpans(std::string_view text, int& state, std::vector<KeywordSpan>& out) {
  // Each mark is a run from its opening character (or the line start when
  // it was open already) to its closing character (or the line end).
  const auto run = [&](int bit, char open, char close, bool font) {
    size_t i = 0;
    bool inside = (state & bit) != 0;
    size_t start = 0;
    for (; i < text.size(); ++i) {
      // Marks do not nest: the first closing character ends the run. E.g. with state 0, "a {b} {c"
      // gives a span at 2 of length 3 and an open run from 6 of length 2, setting bit 1; the next
      // line "d} e" then gives a span at 0 of length 2 and clears it.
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
      // An empty remainder, such as a blank line inside an open mark, adds no span but keeps the
      // bit set.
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
  // Selection ends are clamped into 0..length, e.g. {-3, 500} on a 10-character text becomes {0,
  // 10}.
  return SelectWordAtCaret(length, std::clamp(sel.Start, 0, length), std::clamp(sel.End, 0, length), inWord,
                           wordChars ? 100 : length);
}

// Trims outer spaces and joins inner ones with "_", e.g. "  New York " becomes "New_York", the
// form that Shown turns back into spaces.
std::string DictionaryEntryText(std::string_view word) {
  size_t a = 0;
  size_t b = word.size();
  while (a < b && word[a] == ' ') ++a;
  while (b > a && word[b - 1] == ' ') --b;
  std::string out(word.substr(a, b - a));
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

// Gives nothing beyond 255 characters; otherwise each byte that is neither a cp1252 letter nor a
// word character becomes "-", e.g. "New York" becomes "New-York" when space is not a word
// character.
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
                                      std::string_view startContext, const WordRule& words) {
  const int at = FindKeywordInText(startWord, startContext, text, words);
  if (at < 1) return std::nullopt;
  // The found position is treated as one-based, with any value below 1 meaning not found; the
  // result is the offset just past the word, e.g. position 5 and "cat" give 7.
  return static_cast<size_t>(at - 1) + startWord.size();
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
    // Only a value that parses entirely, outer spaces aside, as a number equal to MissingValue or
    // MissingInteger shows as empty.
    if (end && *end == '\0' && (x == MissingValue || x == static_cast<double>(MissingInteger))) return {};
  }
  return valueLabel ? valueLabel(value) : value;
}

std::string SideGridNameText(std::string_view name) { return std::string(name) + ":"; }

std::string CaseCaption(const std::vector<std::pair<std::string, std::string>>& crossLabels) {
  std::string caption = "  ";
  // E.g. {{"sex", "male"}} gives "  sex: male  ".
  for (const auto& [name, label] : crossLabels) caption += name + ": " + label + "  ";
  return caption;
}

std::string CasePositionText(uint64_t position, uint64_t count) {
  return std::to_string(position) + " / " + std::to_string(count);
}

// ---------------------------------------------------------------------------
// Searching

std::optional<size_t> FindInText(std::string_view text, std::string_view pattern, size_t from,
                                 const TextFindOptions& o, const WordRule& words) {
  if (pattern.empty() || pattern.size() > text.size()) return std::nullopt;
  const auto same = [&](size_t at) {
    if (o.MatchCase) return text.compare(at, pattern.size(), pattern) == 0;
    for (size_t k = 0; k < pattern.size(); ++k)
      if (cp1252::ToUpper(static_cast<unsigned char>(text[at + k])) !=
          cp1252::ToUpper(static_cast<unsigned char>(pattern[k])))
        return false;
    return true;
  };
  const auto accept = [&](size_t at) { return !o.WholeWord || words.IsWholeWord(text, at, pattern.size()); };
  if (o.Forward) {
    // Candidates are the places of the pattern's first character in either
    // letter case (memchr), so a text without it is read once.
    const unsigned char c0 = static_cast<unsigned char>(pattern[0]);
    // Without MatchCase both letter cases of the first character are searched for; when they
    // coincide one memchr is enough.
    const unsigned char up = o.MatchCase ? c0 : cp1252::ToUpper(c0);
    const unsigned char low = o.MatchCase ? c0 : cp1252::ToLower(up);
    // last is the highest start that leaves room for the whole pattern; a from beyond it finds
    // nothing.
    const size_t last = text.size() - pattern.size();
    size_t at = std::min(from, text.size());
    while (at <= last) {
      const void* a = std::memchr(text.data() + at, up, last + 1 - at);
      const void* b = low == up ? nullptr : std::memchr(text.data() + at, low, last + 1 - at);
      if (!a && !b) return std::nullopt;
      // The earlier of the two hits is the next candidate; a rejected candidate resumes one byte
      // later.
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
  // Backward, a match must end at or before from, so starts run from min(from, size) − pattern
  // length down to 0. E.g. "abcabc", "bc", from 4 tries 2, then 1, and returns 1.
  for (size_t at = std::min(from, text.size()) - pattern.size() + 1; at-- > 0;)
    if (same(at) && accept(at)) return at;
  return std::nullopt;
}

int ReplaceAllInText(std::string& text, std::string_view pattern, std::string_view replacement, size_t from,
                     const TextFindOptions& options, const WordRule& words) {
  TextFindOptions forward = options;
  forward.Forward = true;
  int n = 0;
  std::string out;
  size_t copied = 0;
  size_t pos = from;
  // Each search resumes after the replaced text in the unchanged original, so a replacement
  // containing the pattern is not scanned again and whole-word tests see the original; text before
  // from is copied as it was.
  while (const std::optional<size_t> at = FindInText(text, pattern, pos, forward, words)) {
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
