/*
 * Implements the user-facing helpers over UiServices, plus the filling and re-sorting of the word
 * frequency table. Each message box is wrapped in an AnsweringUser, so the user's time in it is
 * added to the services' answering time. The text helpers split, trim and case-insensitively
 * replace cp1252 strings. FindKeywordInText checks a keyword's following context word character by
 * word character. FillWordGrid derives totals from WordFreqList and KeywordFreqList, picks rows by
 * the Show mode and refreshes the status line, and every sort reorders WordFreqList and then
 * refills the grid.
 */
#include "engine/UiHelpers.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/UiServices.h"
#include "platform/Cp1252.h"

namespace lexi {

bool AskYesNo(UiServices& ui, const std::string& message) {
  // The timer runs from here to the end of the scope, so the whole time the box is open counts
  // toward AnsweringTime.
  const AnsweringUser answering(ui);
  return ui.AskYesNo(message);
}
void ShowErrorBox(UiServices& ui, const std::string& message) {
  const AnsweringUser answering(ui);
  ui.ShowError(message);
}
void ShowInformation(UiServices& ui, const std::string& message) {
  const AnsweringUser answering(ui);
  ui.ShowInformation(message);
}

void SetInfoText(UiServices& ui, const std::string& text) { ui.SetStatusText(text); }
void ShowProgress(UiServices& ui, double percent) { ui.ShowProgress(percent); }

void ShowStopButton(UiServices& ui) {
  ui.SetStopButtonVisible(true);
  // Runs queued messages, so the Stop button appears before the long operation takes over the
  // thread.
  ui.ProcessEvents();
}

void HideStopButton(UiServices& ui) { ui.SetStopButtonVisible(false); }

void SetRecountNeeded(RunState& state) {
  state.RecountNeeded = true;
  // EnableRecount is an optional callback; without one, only the flag is set.
  if (state.EnableRecount) state.EnableRecount();
}

// ---------------------------------------------------------------------------
// Texts

std::string TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string> SplitSpaces(std::string_view text) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    size_t sp = text.find(' ', i);
    if (sp == std::string_view::npos) sp = text.size();
    // Empty pieces are skipped, so runs of spaces and leading or trailing spaces add nothing: "a
    // b " gives "a", "b".
    if (sp > i) pieces.emplace_back(text.substr(i, sp - i));
    i = sp + 1;
  }
  return pieces;
}

std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> parts;
  for (;;) {
    const size_t tab = line.find('\t');
    // Empty fields are kept, and substr(0, npos) takes the rest: "a\t\tb" gives "a", "", "b", and
    // "" gives one empty field.
    parts.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return parts;
    line.remove_prefix(tab + 1);
  }
}

std::string CaseCountText(const RunState& state) {
  return "  Valid cases: " + std::to_string(state.ValidCaseCount) +
         "  Cases excluded: " + std::to_string(state.ExcludedCases);
}

std::string FormatTwoDigits(int64_t value) {
  std::string s = std::to_string(value);
  // Only pads: 7 gives "07", while 123 and -5 stay as they are.
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return s;
}

std::string TextIf(std::string_view text, bool flag) { return flag ? std::string(text) : std::string(); }

std::string BoolToTF(bool flag) { return flag ? "T" : "F"; }

std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(text);
  // The code page's case map is one byte to one byte, so positions agree.
  const std::string upperText = cp1252::ToUpper(text);
  const std::string upperFind = cp1252::ToUpper(find);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (;;) {
    // The search runs on the uppercased copies, but the pieces come from the original text.
    // Matches do not overlap, and replacements are never rescanned: "Aaa" with find "a" and
    // replacement "b" gives "bbb".
    size_t at = upperText.find(upperFind, from);
    if (at == std::string::npos) break;
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

namespace ui_helpers_detail {

// The characters of a text's words, one at a time.
class WordCharReader {
 public:
  WordCharReader(const WordRule& words, std::string_view text) : words_(words), text_(text) {}
  bool Next(char& c) {
    // When the current word is used up, the WordRule supplies the next word's span [at_, end_)
    // from pos_; returns false once no word is left.
    if (at_ == end_ && !words_.NextWord(text_, pos_, at_, end_)) return false;
    c = text_[at_++];
    return true;
  }

 private:
  const WordRule& words_;
  std::string_view text_;
  size_t pos_ = 0, at_ = 0, end_ = 0;
};

}  // namespace ui_helpers_detail

int FindKeywordInText(std::string_view keyword, std::string_view context, std::string_view text,
                      const WordRule& words) {
  using ui_helpers_detail::WordCharReader;
  if (keyword.empty()) return -1;
  size_t p = text.find(keyword);
  if (p == std::string_view::npos) return -1;  // no occurrence: the search from the start finds none either
  while (p != std::string_view::npos) {
    // The text after the keyword, word character by word character.
    WordCharReader wanted(words, context), read(words, text.substr(p + keyword.size()));
    bool match = true;
    // Fails when the text's words run out before the context's. A context with no word characters
    // matches the first occurrence.
    for (char c = 0, d = 0; match && wanted.Next(c);) match = read.Next(d) && d == c;
    // Converts to 1-based: a keyword at index 0 gives 1.
    if (match) return static_cast<int>(p) + 1;
    // Searching from p + 1 lets occurrences overlap.
    p = text.find(keyword, p + 1);
  }
  return -1;
}

void AddWordsToListFile(RunState& state, std::string_view words, const std::filesystem::path& fileName) {
  TS_StringList list;
  list.SetDuplicates(Duplicates::Ignore);
  list.SetSorted(true);
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path start an empty list instead of
  // throwing.
  if (std::filesystem::is_regular_file(fileName, ec)) list.LoadFromTextFile(fileName);
  FastStringList pieces;
  SplitWords(words, pieces);
  for (int i = 0; i < pieces.Count(); ++i)
    if (!pieces.Strings(i).empty()) list.Add(pieces.Strings(i));
  list.SaveToTextFile(fileName);
  // Sets the flag directly instead of calling SetRecountNeeded, so the EnableRecount callback is
  // not called.
  state.RecountNeeded = true;
}

// ---------------------------------------------------------------------------
// The frequency table

std::string WordGridStatusText(const RunState& state) {
  // Rounded to whole seconds first. Above 60 it shows minutes and padded seconds, e.g. 125.4
  // becomes "2m05s"; up to 60 the rounded value goes through "%.1f".
  const double seconds = std::nearbyint(state.ProcessingSeconds);
  std::string time;
  if (seconds > 60) {
    auto whole = static_cast<int64_t>(seconds);
    time = std::to_string(whole / 60) + "m" + FormatTwoDigits(whole % 60) + "s";
  } else {
    time = FormatPattern("%.1f", seconds) + "s";
  }
  return "Shown: " + std::to_string(state.WordGrid.WordsShown()) +
         "  Unique: " + std::to_string(state.WordFreqList.Count()) + "/" +
         FormatPattern("%.0f", std::nearbyint(state.TotalWordsRead)) + "  Time: " + time + CaseCountText(state) +
         StoppedCountText(state);
}

std::string StoppedCountText(const RunState& state) {
  if (!state.CountStopped) return {};
  return "  Stopped: partial count, " + std::to_string(state.CountRecordsRead) + " of " +
         std::to_string(state.CountRecordsTotal) + " records read";
}

void FillWordGrid(RunState& state) {
  const StringList& words = state.WordFreqList;
  const StringList& keywords = state.KeywordFreqList;
  const StringList& zero = state.ZeroKeywords;
  const int n = words.Count();
  // With no keywords every word is included, so the Included view equals All and Leftover is
  // empty.
  const bool everyWordIncluded = keywords.Empty();

  // 1. Totals; a word counts as included when it is a keyword (every word
  // when there are no keywords).
  std::vector<uint8_t> included(static_cast<size_t>(n), 0);
  double processed = 0, includedTotal = 0;
  int64_t includedCount = 0;
  for (int i = 0; i < n; ++i) {
    const double f = words.GetValue(i, 1);
    processed += f;
    if (everyWordIncluded || keywords.IndexOf(words.Strings(i)) >= 0) {
      included[static_cast<size_t>(i)] = 1;
      includedTotal += f;
      ++includedCount;
    }
  }
  // Keywords never found add to the included count but not to the included total, since they have
  // no frequency.
  includedCount += zero.Count();
  state.ProcessedWords = processed;
  state.IncludedWordTotal = includedTotal;
  state.IncludedWordCount = includedCount;

  // 2. Rows by the Show box.
  FrequencyTable& grid = state.WordGrid;
  auto isZeroKeyword = [&](int i) { return !zero.Empty() && zero.IndexOf(words.Strings(i)) >= 0; };
  switch (state.Show) {
    case ShowMode::All:
      grid.Reset(ShowMode::All, processed);
      grid.Reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) grid.AddRow(i);
      break;
    case ShowMode::Included:
      grid.Reset(ShowMode::Included, includedTotal);
      // A zero total yields a single kEmptyRow row instead of word rows.
      if (includedTotal != 0) {
        grid.Reserve(static_cast<size_t>(includedCount));
        for (int i = 0; i < n; ++i)
          if (included[static_cast<size_t>(i)] || isZeroKeyword(i)) grid.AddRow(i);
      } else {
        grid.AddRow(FrequencyTable::kEmptyRow);
      }
      break;
    case ShowMode::Leftover:
      grid.Reset(ShowMode::Leftover, processed - includedTotal);
      // Same zero-total rule for what is left after the included words: e.g. 100 processed and 100
      // included gives the empty row.
      if (processed - includedTotal != 0) {
        // The never-counted keywords are shown under "Included", not here.
        for (int i = 0; i < n; ++i)
          if (!included[static_cast<size_t>(i)] && !isZeroKeyword(i)) grid.AddRow(i);
      } else {
        grid.AddRow(FrequencyTable::kEmptyRow);
      }
      break;
  }

  // 3. The progress meter goes.
  ShowProgress(*state.Ui, 0);

  // 4. The duration and the status line.
  state.ProcessingSeconds = std::chrono::duration<double>(state.CountEndTime - state.CountStartTime).count();
  state.LastCountStatus = WordGridStatusText(state);
  SetInfoText(*state.Ui, state.LastCountStatus);

  // 5. The window shows the new rows.
  if (state.WordGridFilled) state.WordGridFilled();
}

void SortWordsAlphabetically(RunState& state) {
  state.WordFreqList.SetSorted(true);
  FillWordGrid(state);
}

void SortWordsByValue(RunState& state, int slot, bool ascending) {
  state.WordFreqList.SortByValue(slot, ascending);
  FillWordGrid(state);
}

void SortWordsByEnding(RunState& state) {
  StringList& words = state.WordFreqList;
  words.SetSorted(false);
  // Reversing makes words that end alike start alike, e.g. "walking" becomes "gniklaw", so the
  // sort on the next line groups them by ending.
  for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
  words.SetSorted(true);
  // Sorted mode is dropped before the words are reversed back, so the ending order stays in place.
  words.SetSorted(false);
  for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
  FillWordGrid(state);
}

void SortWordsByDictionaryOrder(RunState& state) {
  StringList& words = state.WordFreqList;
  const StringList& keywords = state.KeywordFreqList;
  words.SetSorted(false);
  for (int i = 0; i < words.Count(); ++i) {
    int k = keywords.IndexOf(words.Strings(i));
    // Slot 5 is overwritten with the keyword's index, or Count() for non-keywords. With 3
    // keywords, non-keywords get 3 and sort after all of them.
    words.SetValue(i, 5, k >= 0 ? k : keywords.Count());
  }
  words.SortByValue(5, true);
  FillWordGrid(state);
}

}  // namespace lexi
