/*
 * Cuts case texts into words using 256-entry byte tables (CharSet). The Tokenizer rebuilds
 * WordCoreSet and PlainWordCharSet each time its letter, ASCII or valid-character set is set.
 * GetNextWord asks TakeWordInPlace for raw runs from TakeRunInPlace, which counts paragraphs,
 * sentences and sections and tracks brackets and braces, until TrimWordRun finds a word in a run;
 * that word is then lemmatized, through a per-word cache when one is given. GetNextPlainWord
 * follows the bracket rules without counters, and WordRule applies the same trimming to other
 * readers' texts. The bracket and brace flags persist across calls and texts until StartCase or
 * CloseBracketsAndBraces clears them.
 */
#include "engine/Tokenizer.h"

#include <unicode/ucnv.h>

#include <memory>

#include "platform/Cp1252.h"

namespace lexi {
namespace tokenizer_detail {

// Separators the scan between words looks at.
constexpr std::array<bool, 256> MakeSpecial() {
  std::array<bool, 256> s{};
  // The separator scan stops at word characters first, so a special character that is also a word
  // character (through the valid characters) never counts here.
  for (unsigned char c : std::string_view("\r\n!?./[]{}")) s[c] = true;
  return s;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecial();

bool IsLineEndOrSpace(char c) { return c == '\n' || c == '\r' || c == ' '; }

// Only a to z change; bytes of 128 and above stay as they are, unlike NormalizeCase, which uses
// the code page's case map.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Passes over a skipped note: from i to just after its closing character,
// or to the end of the text when it has none (the note then stays open for
// the next text of the case).
void SkipNote(std::string_view t, size_t& i, char close, bool& inside) {
  size_t at = t.find(close, i);
  if (at == std::string_view::npos) {
    i = t.size();
  } else {
    inside = false;
    i = at + 1;
  }
}

}  // namespace tokenizer_detail

// ---------------------------------------------------------------------------
// CharSet and TextCursor

void CharSet::AddRange(unsigned char first, unsigned char last) {
  // An int counter, so that last = 255 ends the loop instead of wrapping an unsigned char back to
  // 0.
  for (int c = first; c <= last; ++c) Has[static_cast<size_t>(c)] = true;
}

void CharSet::AddChars(std::string_view chars) {
  for (char c : chars) Add(static_cast<unsigned char>(c));
}

CharSet& CharSet::operator+=(const CharSet& other) {
  for (size_t c = 0; c < 256; ++c) Has[c] = Has[c] || other.Has[c];
  return *this;
}

// ---------------------------------------------------------------------------
// The word of a run

namespace tokenizer_detail {
bool IsWordEdge(char c) { return c == '\'' || c == '-'; }
}  // namespace tokenizer_detail

// Example: the run "--don't-" loses "--" at the front and "-" at the end, leaving "don't", which
// holds letters, so true. "''" trims to nothing, the core loop does not run, and false leaves
// start and end unchanged.
bool TrimWordRunSlow(const CharSet& core, const char* text, size_t& start, size_t& end) {
  size_t s = start, e = end;
  while (s < e && tokenizer_detail::IsWordEdge(text[s])) ++s;
  while (e > s && tokenizer_detail::IsWordEdge(text[e - 1])) --e;
  for (size_t k = s; k < e; ++k) {
    if (core.Contains(static_cast<unsigned char>(text[k]))) {
      start = s;
      end = e;
      return true;
    }
  }
  return false;
}

// Each run is passed whether or not it holds a word, so pos always advances and the loop ends; on
// false, start and end may still hold the bounds of the last wordless run.
bool WordRule::NextWord(std::string_view text, size_t& pos, size_t& start, size_t& end) const {
  const size_t n = text.size();
  while (pos < n) {
    while (pos < n && !Chars.Contains(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos == n) break;
    start = pos;
    while (pos < n && Chars.Contains(static_cast<unsigned char>(text[pos]))) ++pos;
    end = pos;
    if (TrimWordRun(Core, text.data(), start, end)) return true;
  }
  return false;
}

bool WordRule::PreviousWord(std::string_view text, size_t& pos, size_t& start, size_t& end) const {
  if (pos > text.size()) pos = text.size();
  while (pos > 0) {
    while (pos > 0 && !Chars.Contains(static_cast<unsigned char>(text[pos - 1]))) --pos;
    if (pos == 0) break;
    end = pos;
    while (pos > 0 && Chars.Contains(static_cast<unsigned char>(text[pos - 1]))) --pos;
    start = pos;
    if (TrimWordRun(Core, text.data(), start, end)) return true;
  }
  return false;
}

// Example: in "a big dog", start 2 and length 7 give true: the run around "b" starts at 2 and the
// run around the last "g" ends at 9 = 2 + 7. In "self-esteem", start 0 and length 4 give false,
// because the word around index 3 ends at 11.
bool WordRule::IsWholeWord(std::string_view text, size_t start, size_t length) const {
  if (length == 0 || start + length > text.size()) return false;
  // The word of the run around the character at.
  const auto wordAround = [&](size_t at, size_t& s, size_t& e) {
    if (!Chars.Contains(static_cast<unsigned char>(text[at]))) return false;
    s = at;
    e = at + 1;
    while (s > 0 && Chars.Contains(static_cast<unsigned char>(text[s - 1]))) --s;
    while (e < text.size() && Chars.Contains(static_cast<unsigned char>(text[e]))) ++e;
    return TrimWordRun(Core, text.data(), s, e);
  };
  size_t s = 0, e = 0;
  if (!wordAround(start, s, e) || s != start) return false;
  return wordAround(start + length - 1, s, e) && e == start + length;
}

WordRule WholeWordHighlightRule() {
  WordRule rule;
  for (int c = 0; c < 256; ++c) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (cp1252::IsWholeWordChar(b)) rule.Chars.Add(b);
    if (cp1252::IsLetter(b) || (b >= '0' && b <= '9')) rule.Core.Add(b);
  }
  return rule;
}

// Leading spaces move the position; trailing ones shorten the view itself, so Whole() shrinks too.
void TextCursor::TrimSpaces() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  while (text_.size() > pos_ && text_.back() == ' ') text_.remove_suffix(1);
}

// ---------------------------------------------------------------------------
// Sets and state

Tokenizer::Tokenizer() {
  // LetterSet must be filled first: each of the two setters below rebuilds the derived sets from
  // it.
  for (int c = 0; c < 256; ++c)
    if (cp1252::IsLetter(static_cast<unsigned char>(c))) LetterSet.Add(static_cast<unsigned char>(c));
  SetAsciiWordSet(false);
  SetValidCharSet("_'-");
  WordCharSet = LetterSet;
}

void Tokenizer::SetAsciiWordSet(bool processNumeric) {
  AsciiWordSet = CharSet();
  AsciiWordSet.AddRange('A', 'Z');
  AsciiWordSet.AddRange('a', 'z');
  if (processNumeric) AsciiWordSet.AddRange('0', '9');
  ComposeDerivedSets();
}

void Tokenizer::SetValidCharSet(std::string_view validChars) {
  ValidCharSet = CharSet();
  ValidCharSet.AddChars(validChars);
  ComposeDerivedSets();
}

// WordCharSet is not rebuilt here; it changes only through ComposeWordCharSet.
void Tokenizer::ComposeDerivedSets() {
  WordCoreSet = LetterSet;
  WordCoreSet += AsciiWordSet;
  PlainWordCharSet = WordCoreSet;
  PlainWordCharSet += ValidCharSet;
}

void Tokenizer::ComposeWordCharSet() {
  WordCharSet = LetterSet;
  WordCharSet += AsciiWordSet;
  WordCharSet += ValidCharSet;
}

void Tokenizer::CloseBracketsAndBraces() {
  InsideBrackets = false;
  InsideBraces = false;
}

void Tokenizer::StartCase() {
  CloseBracketsAndBraces();
  ParagraphNumber = SentenceNumber = SectionNumber = 1;
}

// ---------------------------------------------------------------------------
// GetNextWord

void Tokenizer::GetNextWord(TextCursor& text, std::string& word) {
  // LastRawWord is set before Lemmatize, which reads the raw form from it.
  word.assign(TakeWordInPlace(text));
  LastRawWord = word;
  if (Lemmas.On && !word.empty()) Lemmatize(word);
}

std::string_view Tokenizer::TakeWordInPlace(TextCursor& text) {
  // A run that holds no word is passed over as if it had been taken.
  for (;;) {
    // An empty run means nothing is left to take or no word may be taken; a wordless run has
    // already moved the cursor, so the loop ends.
    const std::string_view run = TakeRunInPlace(text);
    if (run.empty()) return run;
    size_t start = 0, end = run.size();
    if (TrimWordRun(WordCoreSet, run.data(), start, end)) return {run.data() + start, end - start};
  }
}

std::string_view Tokenizer::TakeRunInPlace(TextCursor& text) {
  std::string_view word;
  const std::string_view t = text.Whole();
  const size_t n = t.size();
  const auto& wordChar = WordCharSet.Has;
  size_t i = text.Position();

  // Outside brackets when only bracketed text counts: pass over everything
  // up to and including the next "[".
  if (Options.OnlyInBrackets && !InsideBrackets) {
    size_t open = t.find('[', i);
    if (open == std::string_view::npos) {
      text.SetPosition(n);
      return word;
    }
    InsideBrackets = true;
    i = open + 1;
  }
  // Where the cursor returns to when the brackets close before a word is found.
  const size_t afterBracketSkip = i;

  for (;;) {
    // Separators up to the next word character.
    while (i < n) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (wordChar[c]) break;
      if (tokenizer_detail::kSpecial[c]) {
        switch (c) {
          case '\r':
            ++ParagraphNumber;
            break;
          case '\n':
            // A line feed of its own (a Linux line end) is a paragraph
            // too; after a carriage return it is the same line end.
            if (i == 0 || t[i - 1] != '\r') ++ParagraphNumber;
            break;
          case '!':
          case '?':
            // "!" or "?" ends a sentence only at the end of the text or before a space or line
            // end: "Wow!Yes" counts none.
            if (i + 1 == n || tokenizer_detail::IsLineEndOrSpace(t[i + 1])) ++SentenceNumber;
            break;
          case '.':
            // "." also needs the next letter after the following character to be a capital: "end.
            // The" counts, "Dr. smith" does not. Past the end of the text, IsCapitalAt finds no
            // letter and gives true.
            if (i + 1 == n || (tokenizer_detail::IsLineEndOrSpace(t[i + 1]) && IsCapitalAt(t, i + 2))) ++SentenceNumber;
            break;
          case '/':
            ++SectionNumber;
            break;
          case '[':
            InsideBrackets = true;
            break;
          case ']':
            InsideBrackets = false;
            break;
          case '{':
            InsideBraces = true;
            break;
          case '}':
            InsideBraces = false;
            break;
        }
      }
      ++i;
    }

    // Skipped notes. Without a closing "}" or "]" the rest of the text is
    // passed over and the note stays open for the next text of the case.
    if (Options.SkipBraces && InsideBraces) tokenizer_detail::SkipNote(t, i, '}', InsideBraces);
    if (Options.SkipBrackets && InsideBrackets) tokenizer_detail::SkipNote(t, i, ']', InsideBrackets);

    if (!Options.OnlyInBrackets || (InsideBrackets && !InsideBraces)) {
      const size_t start = i;
      while (i < n && wordChar[static_cast<unsigned char>(t[i])]) ++i;
      word = t.substr(start, i - start);
      text.SetPosition(i);
      break;
    }
    if (InsideBrackets && InsideBraces) {
      // Braces inside brackets: no word is taken within them; go on after
      // the "}".
      size_t close = t.find('}', i);
      if (close == std::string_view::npos) {
        text.SetPosition(n);
        break;
      }
      InsideBraces = false;
      i = close + 1;
      continue;
    }
    // Brackets closed on the way: only the text passed to reach the "["
    // is used up; the next call looks for the next "[".
    text.SetPosition(afterBracketSkip);
    break;
  }

  return word;
}

void Tokenizer::Lemmatize(std::string& word) {
  if (!Lemmas.Lemma) return;
  // Once the map holds kMaxWords entries it is not consulted at all, even for words it already
  // holds; every reading then takes the direct path below.
  if (Lemmas.Known && Lemmas.Known->words.size() < LemmaWords::kMaxWords) {
    WordMap<LemmaWords::Entry>& known = Lemmas.Known->words;
    const uint64_t h = HashWord(word);
    int i = known.Find(word, h);
    if (i < 0) {
      i = known.Add(word, h);
      LemmaWords::Entry& e = known[i];
      // word is still the raw word here, so the exclusion list is matched against raw words, as in
      // the direct path.
      e.kept = Lemmas.ExclusionList && Lemmas.ExclusionList->IndexOf(word) >= 0;
      if (!e.kept) {
        e.lemma = NormalizeCase(Lemmas.Lemma(LastRawWord));
        // Both sides are case-normalized, so with UpperCaseWords a lemma that differs only in case
        // is not a replacement.
        e.replaced = NormalizeCase(LastRawWord) != e.lemma;
        if (e.replaced) e.monitorKey = e.lemma + '\t' + tokenizer_detail::AsciiUpper(LastRawWord);
      }
    }
    const LemmaWords::Entry& e = known[i];
    if (e.kept) return;
    // Counted at every reading of a replaced word, not once per distinct word, as on the direct
    // path.
    if (Lemmas.LemmaMonitor && e.replaced) Lemmas.LemmaMonitor->AddCount(e.monitorKey, 1, 1.0);
    word.assign(e.lemma);
    return;
  }
  if (Lemmas.ExclusionList && Lemmas.ExclusionList->IndexOf(word) >= 0) return;
  std::string lemma = NormalizeCase(Lemmas.Lemma(LastRawWord));
  if (Lemmas.LemmaMonitor && NormalizeCase(LastRawWord) != lemma)
    Lemmas.LemmaMonitor->AddCount(lemma + '\t' + tokenizer_detail::AsciiUpper(LastRawWord), 1, 1.0);
  word = std::move(lemma);
}

// ---------------------------------------------------------------------------
// GetNextPlainWord

void Tokenizer::GetNextPlainWord(TextCursor& text, std::string& word) {
  // A run that holds no word is passed over as if it had been taken.
  do {
    // An empty run (nothing left, or no word may be taken) returns an empty word at once; only
    // wordless non-empty runs repeat the loop.
    const size_t start = TakePlainRun(text);
    size_t from = 0, to = text.Position() - start;
    const char* run = text.Whole().data() + start;
    if (to == 0 || TrimWordRun(WordCoreSet, run, from, to)) {
      word.assign(run + from, to - from);
      return;
    }
  } while (!text.Empty());
  word.clear();
}

size_t Tokenizer::TakePlainRun(TextCursor& text) {
  const std::string_view t = text.Whole();
  const size_t n = t.size();
  size_t i = text.Position();
  auto isWordChar = [this](unsigned char c) { return PlainWordCharSet.Contains(c); };

  // The jump to the next "[" follows InBracket, while the run is taken or not by OnlyInBrackets
  // below.
  if (Options.InBracket && !InsideBrackets) {
    size_t open = t.find('[', i);
    if (open == std::string_view::npos) {
      i = n;
    } else {
      InsideBrackets = true;
      i = open + 1;
    }
  }
  while (i < n && !isWordChar(static_cast<unsigned char>(t[i]))) {
    switch (t[i]) {
      case '[': InsideBrackets = true; break;
      case ']': InsideBrackets = false; break;
      case '{': InsideBraces = true; break;
      case '}': InsideBraces = false; break;
      default: break;
    }
    ++i;
  }
  if (Options.SkipBrackets && InsideBrackets) tokenizer_detail::SkipNote(t, i, ']', InsideBrackets);
  if (Options.SkipBraces && InsideBraces) tokenizer_detail::SkipNote(t, i, '}', InsideBraces);
  const size_t start = i;
  // When no word may be taken, the run is empty: start equals the position the cursor is set to.
  if (!Options.OnlyInBrackets || (InsideBrackets && !InsideBraces))
    while (i < n && isWordChar(static_cast<unsigned char>(t[i]))) ++i;
  text.SetPosition(i);
  return start;
}

// ---------------------------------------------------------------------------
// Helpers

bool Tokenizer::IsCapitalAt(std::string_view text, size_t pos) const {
  // Non-letters are passed over, and the first letter decides. Example: from the "t" of "end.
  // the", "t" differs from "T", so false.
  for (size_t k = pos; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (LetterSet.Contains(c)) return c == cp1252::ToUpper(c);
  }
  return true;
}

std::string Tokenizer::NormalizeCase(std::string_view s) const {
  return Options.UpperCaseWords ? cp1252::ToUpper(s) : std::string(s);
}

void Tokenizer::NormalizeCaseInPlace(std::string& s) const {
  if (Options.UpperCaseWords) cp1252::ToUpperInPlace(s);
}

unsigned char Tokenizer::NormalizeCaseChar(unsigned char c) const {
  return Options.UpperCaseWords ? cp1252::ToUpper(c) : c;
}

std::string Tokenizer::GetReversedLastWords(std::string_view text) const {
  const WordRule rule{PlainWordCharSet, WordCoreSet};
  std::string result;
  size_t pos = text.size(), start = 0, end = 0;
  int taken = 0;
  do {
    result += ' ';
    // A last pass that finds no word still adds a space: "one two three" gives " three two one",
    // but "-- a" gives " a " because the wordless run "--" is passed on a second pass.
    if (rule.PreviousWord(text, pos, start, end)) result.append(text.substr(start, end - start));
    ++taken;
  } while (pos > 0 && taken < 16);
  return result;
}

void OemToAnsiText(std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  // On a failed open or conversion, s is left unchanged.
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open("ibm-437", &status), ucnv_close);
  if (U_FAILURE(status) || !conv) return;
  // Each byte gives one UTF-16 unit, so twice the size plus one leaves room.
  std::u16string u(s.size() * 2 + 1, u'\0');
  int32_t len = ucnv_toUChars(conv.get(), u.data(), static_cast<int32_t>(u.size()), s.data(),
                              static_cast<int32_t>(s.size()), &status);
  if (U_FAILURE(status)) return;
  u.resize(static_cast<size_t>(len));
  s = cp1252::FromUtf16(u);
}

void SplitWords(std::string_view text, StringList& list) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) {
    list.Add(std::string());
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t space = text.find(' ', i);
    if (space == std::string_view::npos) space = text.size();
    // The check space > i drops the empty pieces that runs of spaces would give.
    if (space > i) list.Add(std::string(text.substr(i, space - i)));
    i = space + 1;
  }
}

std::string SpacesToUnderscores(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

std::string GetTabField(std::string_view s, int n) {
  // An n of 1 or less takes the first field. Example: "a\tb\tc" with n = 2 gives "b"; with n = 4
  // the third search finds no TAB and gives "".
  for (int k = 1; k < n; ++k) {
    size_t tab = s.find('\t');
    if (tab == std::string_view::npos) return std::string();
    s.remove_prefix(tab + 1);
  }
  return std::string(s.substr(0, s.find('\t')));
}

int CountTabFields(std::string_view s) {
  // An empty string is one field.
  int count = 1;
  for (char c : s)
    if (c == '\t') ++count;
  return count;
}

}  // namespace lexi
