/*
 * Finds every occurrence of a chosen word, a leftover word or a typed pattern in the case texts
 * and makes each a row with its cut contexts. RunKwicSearch refuses a second run or a refused
 * pass, builds the shared TextSearchSetup, then drives KwicRun: Prepare must come first, as it
 * fixes the list kind and builds the search list that Loop uses. Loop walks the records, limited
 * to candidate cases or a sample; SearchCase goes through each text variable, SearchText tokenizes
 * and matches, and AddRow cuts contexts from bounded stretches around the match. The KwicState
 * busy flag brackets the run.
 */
#include "analysis/KwicSearch.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/ContextBoundaries.h"
#include "engine/EventPump.h"
#include "engine/Sampling.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"

namespace lexi {
namespace kwic_search {

// Raw characters taken on each side of a match: enough for a context of
// kKwicContextLimit characters after a line end shrinks to one mark
// character, with room for the few characters a boundary test reads.
constexpr size_t kStretch = 2 * kKwicContextLimit + 64;

// The cut contexts are copied to their own size: a row keeps no spare
// capacity of the longer text it came from.
std::string LastChars(std::string s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }
std::string FirstChars(std::string s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Takes n further non-empty words off cur (the rest of a matched phrase or
// excluded phrase, as the count passes over them).
void SkipWords(Tokenizer& words, TextCursor& cur, int n, std::string& scratch) {
  // Empty tokens do not count toward n; n of 0 or less takes nothing, and the end of the text
  // stops the loop early.
  while (n > 0 && !cur.Empty()) {
    words.GetNextWord(cur, scratch);
    if (!scratch.empty()) --n;
  }
}

// The search's lists: what is looked for, with its own match lists.
struct SearchLists {
  FastStringList List;
  MatchLists Side;
};

// The search list of the chosen item (see the search's steps).
void BuildSearchLists(SearchLists& s, KwicList list, const std::string& chosen, const std::string& pattern,
                      const TextSearchSetup& setup) {
  // Duplicates are accepted, so chosen and an inclusion entry with the same text can both be
  // added.
  s.List.SetSorted(true);
  s.List.SetDuplicates(Duplicates::Accept);
  const CompiledDictionary& dict = setup.Matcher;
  if (list == KwicList::UserDefined) {
    // A typed pattern is searched as the only entry.
    s.List.Add(pattern);
  } else {
    const bool catOn = setup.CategorizationOn();
    // chosen itself is left out only for "Included" with ExcludeCName and categorization on; then
    // the inclusion entries whose item text is chosen stand for it. E.g. two such entries give a
    // list of those two; none gives chosen alone through the fallback below.
    if (!(list == KwicList::Included && setup.Run.ExcludeCName && catOn)) s.List.Add(chosen);
    if (catOn) {
      for (int i = 0; i < dict.InclusionList.Count(); ++i)
        if (dict.InclusionList.GetItemText(i) == chosen) s.List.Add(dict.InclusionList.Strings(i));
    }
    if (s.List.Empty()) s.List.Add(chosen);
  }
  s.Side.Build(s.List, false);
  // The dictionary's phrase heads join the search's own.
  const TS_StringList& heads = dict.Inclusion.PhraseHeads;
  for (int i = 0; i < heads.Count(); ++i) s.Side.PhraseHeads.Add(heads.Strings(i));
}

std::string CrossText(const XbaseRecord& record, int field) {
  // A negative field index gives an empty value.
  return field >= 0 ? CrossValue::FromXValue(record.FieldValue(field)).Text() : std::string();
}

// One search run: its state between the steps.
class KwicRun {
 public:
  KwicRun(RunState& state, const AnalysisOptions& options, const KwicInput& input, TextSearchSetup& setup,
          KwicResult& result)
      : state_(state), options_(options), input_(input), setup_(setup), result_(result), ui_(*state.Ui),
        pump_(ui_) {}

  void Prepare(KwicState& kwic) {
    // Out-of-range list choices are clamped, e.g. 5 becomes UserDefined.
    list_ = static_cast<KwicList>(std::clamp(options_.KWICList, 0, 2));
    chosen_ = input_.KWICWord;
    Tokenizer& words = setup_.Words;
    if (list_ == KwicList::UserDefined) {
      // Spaces become underscores, the phrase separator of the pattern syntax.
      pattern_ = words.NormalizeCase(SpacesToUnderscores(options_.KwicUserWord));
      kwic.KwicSearchTerm = options_.KwicUserWord;
      // With lemmas on, the term becomes the lemma of the lower-cased typed word, so term_ may
      // differ from pattern_; SearchText also accepts tokens equal to term_.
      if (words.Lemmas.On && words.Lemmas.Lemma)
        kwic.KwicSearchTerm = words.NormalizeCase(words.Lemmas.Lemma(cp1252::ToLower(options_.KwicUserWord)));
      term_ = words.NormalizeCase(kwic.KwicSearchTerm);
    } else {
      kwic.KwicSearchTerm = chosen_;
    }
    BuildSearchLists(lists_, list_, chosen_, pattern_, setup_);
  }

  void Loop() {
    RecordCursor& cursor = *input_.Cursor;
    std::vector<bool> candidates;
    // Candidate mode needs "Included" and current per-case records. The flags are indexed by
    // record number, sized one past TableCount so numbers up to it fit; larger numbers are
    // dropped.
    const bool candidateMode = list_ == KwicList::Included && CaseRecordsCurrent(state_);
    result_.CandidateMode = candidateMode;
    if (candidateMode) {
      candidates.assign(static_cast<size_t>(cursor.TableCount()) + 1, false);
      for (uint32_t r : BuildKwicCaseList(*state_.CaseRecords, chosen_))
        if (r < candidates.size()) candidates[r] = true;
    }
    // Sampling applies only outside candidate mode.
    const bool sampling = !candidateMode && options_.SampleOnly;
    CaseSampler sampler(state_.SampleSeed);
    const size_t recordCount = cursor.OrderCount();
    // Percent per key position: 400 records give 0.25, so key 200 shows 50; with no records the
    // step is 100.
    const double step = recordCount > 0 ? 100.0 / static_cast<double>(recordCount) : 100.0;
    uint32_t keyNo = 0;
    auto showPosition = [&] {
      SetInfoText(ui_, "Case #" + std::to_string(keyNo));
      ShowProgress(ui_, keyNo * step);
    };
    bool atRecord = cursor.First();
    // The sampler runs after First and after every Next, and can end the walk.
    if (atRecord && sampling) atRecord = sampler.Skip(cursor, options_.SkipSize);
    while (atRecord && !ui_.StopRequested()) {
      const XbaseRecord& record = cursor.Record();
      const bool candidate = !candidateMode || candidates[record.RecNo()];
      if (candidate && setup_.CaseIsCounted(record)) {
        const uint32_t position = cursor.KeyNo();
        // A key number of 0 keeps the last one and shows the next number; otherwise progress goes
        // through the pump at every fifth position, or at every case in candidate mode.
        if (position == 0) {
          SetInfoText(ui_, "CASE #" + std::to_string(keyNo + 1));
        } else {
          keyNo = position;
          if (candidateMode || keyNo % 5 == 0) pump_.Point(showPosition);
        }
        SearchCase(record);
      }
      atRecord = cursor.Next();
      if (atRecord && sampling) atRecord = sampler.Skip(cursor, options_.SkipSize);
    }
  }

 private:
  void SearchCase(const XbaseRecord& record) {
    Tokenizer& words = setup_.Words;
    // StartCase runs once per record and crossDone_ is reset, so all text variables of a case
    // share one reading of the cross values.
    words.StartCase();
    crossDone_ = false;
    for (size_t t = 0; t < setup_.Fields.Text.size() && !ui_.StopRequested(); ++t) {
      const int field = setup_.Fields.Text[t];
      const std::string text = setup_.CaseText(record, t);
      result_.TextsRead += 1;
      const XFieldKind kind = record.FieldKind(field);
      // Options are rebuilt per field, since Paragraph cuts only memo and binary fields.
      context_ = KwicContextOptionsFrom(options_, kind == XFieldKind::Memo || kind == XFieldKind::Blob);
      SearchText(record, t, text);
    }
  }

  void SearchText(const XbaseRecord& record, size_t t, const std::string& text) {
    Tokenizer& words = setup_.Words;
    CompiledDictionary& m = setup_.Matcher;
    const std::string wordText = setup_.WordText(text);
    TextCursor cur(wordText);
    const bool exclude = list_ != KwicList::UserDefined && setup_.ExclusionOn();
    const bool recheck = list_ == KwicList::Included && setup_.CategorizationOn();
    // A search list without patterns or phrases matches only its own
    // entries; when no exclusion phrase can pass over the words after a
    // token either, any other token is passed over at once.
    const bool quickSkip = !lists_.Side.HasWildcards && !lists_.Side.HasPhrases && !(exclude && m.ExclusionHasPhrases());
    int64_t tokens = 0;
    auto showWords = [&] {
      SetInfoText(ui_, "CASE #" + std::to_string(record.RecNo()) + " (" + std::to_string(tokens) + " words)");
    };
    while (!cur.Empty() && !ui_.StopRequested()) {
      words.GetNextWord(cur, word_);
      if (word_.empty()) continue;
      // Every thousandth non-empty token lets the pump run and shows the word count.
      if (++tokens % 1000 == 0) pump_.Point(showWords);
      if (quickSkip && !IsEntry(word_)) continue;
      const size_t end = cur.Position();
      // The span ends at the cursor and starts the raw word's length before it: cursor 17 after
      // "Apples" gives [11, 17).
      const size_t start = end - words.LastRawWord.size();
      m.PhraseText = TextCursor(wordText);
      // The matcher reads phrase continuations from right after the token.
      m.PhraseText.SetPosition(end);
      if (exclude && m.FindExclusion(word_) >= 0) {
        // An excluded word or phrase yields no row; its further phrase words are skipped so none
        // of them can match.
        m.OverlapList.clear();
        SkipWords(words, cur, m.PhraseWordCount - 1, scratch_);
        continue;
      }
      int found = m.FindWord(lists_.List, word_, lists_.Side.HasWildcards, lists_.Side.HasPhrases, lists_.Side);
      int phraseWords = m.PhraseWordCount;
      m.OverlapList.clear();
      // The normalised term counts as a one-word hit even when the list did not find it, e.g. its
      // lemma form.
      if (found < 0 && list_ == KwicList::UserDefined && word_ == term_) {
        found = 0;
        phraseWords = 1;
      }
      if (found < 0) continue;
      // One-word hits of "Included" under categorization are checked again: a word whose inclusion
      // entry belongs to another item is dropped with its phrase words, unless overlaps are
      // allowed and one of its overlap entries is chosen.
      if (recheck && phraseWords == 1) {
        const int entry = m.FindInclusion(word_);
        if (entry >= 0 && m.InclusionList.GetItemText(entry) != chosen_ &&
            !OverlapHasChosenCategory(m, options_.Overlap, chosen_)) {
          SkipWords(words, cur, m.PhraseWordCount - 1, scratch_);
          continue;
        }
        // The overlap list is emptied on the paths that keep the hit, so the next token starts
        // clean.
        m.OverlapList.clear();
      }
      AddRow(record, t, text, start, end, phraseWords);
      // The phrase's further words are consumed so none of them starts another row.
      SkipWords(words, cur, phraseWords - 1, scratch_);
    }
  }

  // Whether word is an entry of the search list or the user-defined term.
  bool IsEntry(const std::string& word) const {
    const FastStringList& list = lists_.List;
    if (list_ == KwicList::UserDefined && word == term_) return true;
    // Lists of more than 8 entries use IndexOf; shorter ones are scanned.
    if (list.Count() > 8) return list.IndexOf(word) >= 0;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Strings(i) == word) return true;
    return false;
  }

  // The row of a match at [start, end) of text, with phraseWords words.
  void AddRow(const XbaseRecord& record, size_t t, const std::string& text, size_t start, size_t end,
              int phraseWords) {
    Tokenizer& words = setup_.Words;
    KwicRow row;
    row.RecNo = record.RecNo();
    row.Keyword.assign(text, start, end - start);
    if (phraseWords > 1) {
      // The phrase's further words as the matcher read them.
      const bool insideBrackets = words.InsideBrackets, insideBraces = words.InsideBraces;
      TextCursor ahead(text);
      ahead.SetPosition(end);
      // E.g. "New   York" as a two-word phrase becomes "New York", and end moves past York so the
      // right context starts after the whole phrase.
      for (int k = 1; k < phraseWords; ++k) {
        words.GetNextPlainWord(ahead, scratch_);
        row.Keyword += ' ';
        row.Keyword += scratch_;
      }
      end = ahead.Position();
      words.InsideBrackets = insideBrackets;
      words.InsideBraces = insideBraces;
    }
    row.Left = LeftContextAt(text, start, context_, words);
    row.Right = RightContextAt(text, end, context_, words);
    // Cross labels are read on a case's first hit and copied into its later rows; with Variables
    // present the value label text replaces the raw value.
    if (!crossDone_) {
      crossLabels_.clear();
      for (size_t v = 0; v < input_.CrossVariables.size(); ++v) {
        const std::string value = CrossText(record, setup_.Fields.Cross[v]);
        crossLabels_.push_back(input_.Variables ? input_.Variables->ValueLabelText(value, input_.CrossVariables[v])
                                                : value);
      }
      crossDone_ = true;
    }
    row.Cross = crossLabels_;
    if (input_.TextVariables.size() > 1) row.Variable = input_.TextVariables[t];
    result_.Rows.push_back(std::move(row));
    // Every 20th row lets the pump run.
    if (result_.Rows.size() % 20 == 0) pump_.Point();
  }

  RunState& state_;
  const AnalysisOptions& options_;
  const KwicInput& input_;
  TextSearchSetup& setup_;
  KwicResult& result_;
  UiServices& ui_;
  EventPump pump_;
  KwicList list_ = KwicList::Included;
  std::string chosen_, pattern_, term_;
  SearchLists lists_;
  KwicContextOptions context_;
  std::string word_, scratch_;
  bool crossDone_ = false;
  std::vector<std::string> crossLabels_;
};

}  // namespace kwic_search

KwicContextOptions KwicContextOptionsFrom(const AnalysisOptions& options, bool memoField) {
  KwicContextOptions o;
  // Options are clamped: delimiter 0..4, window 1..50 words, e.g. NbWords 0 becomes 1 and 80
  // becomes 50.
  o.Delimiter = static_cast<KwicDelimiter>(std::clamp(options.ContextDelimitor, 0, 4));
  o.ParagraphMarks = options.ParagraphMarks;
  o.NbWords = std::clamp(options.NbWords, 1, 50);
  o.WithinSentence = options.WithinSentence;
  o.MemoField = memoField;
  return o;
}

std::string MarkParagraphs(std::string_view text, bool paragraphMarks) {
  const std::string_view mark = paragraphMarks ? " \xB6 " : " ";
  std::string out;
  // One eighth extra room for the marks.
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    const size_t lf = text.find('\n', i);
    if (lf == std::string_view::npos) break;
    // A CR right before the LF is replaced with it; a lone CR stays. E.g. a, CR, LF, b gives a,
    // the mark, b.
    const size_t end = lf > i && text[lf - 1] == '\r' ? lf - 1 : lf;
    out.append(text.substr(i, end - i));
    out += mark;
    i = lf + 1;
  }
  // The part after the last line feed, or the whole text when there is none.
  out.append(text.substr(i));
  return out;
}

// The window of words runs to the end of the last word's run, so that a
// word keeps its closing quote.
std::string TakeFirstWords(std::string_view text, int n, const Tokenizer& words) {
  const WordRule rule = words.WordCutRule();
  size_t i = 0, start = 0, end = 0;
  // NextWord moves i past each word's run; at most n words are taken, fewer when the text runs
  // out.
  for (int k = 0; k < n && rule.NextWord(text, i, start, end); ++k) {
  }
  return TrimSpaces(text.substr(0, i));
}

std::string TakeLastWords(std::string_view text, int n, const Tokenizer& words) {
  const WordRule rule = words.WordCutRule();
  size_t i = text.size(), start = 0, end = 0;
  // PreviousWord moves i back before each word; the result runs from there to the end.
  for (int k = 0; k < n && rule.PreviousWord(text, i, start, end); ++k) {
  }
  return TrimSpaces(text.substr(i));
}

std::string KwicLeftContext(std::string_view before, const KwicContextOptions& o, const Tokenizer& words) {
  using kwic_search::LastChars;
  KwicDelimiter d = o.Delimiter;
  // Paragraph cuts only memo and binary fields; other fields are handled as None.
  if (d == KwicDelimiter::Paragraph && !o.MemoField) d = KwicDelimiter::None;
  // Paragraph cuts the raw text at its last line feed, without marking line ends.
  if (d == KwicDelimiter::Paragraph) return LastChars(TrimToSentenceStart(before, "\n", "", words), kKwicContextLimit);
  // The other delimiters work on the text with line ends marked and spaces trimmed.
  const std::string marked = TrimSpaces(MarkParagraphs(before, o.ParagraphMarks));
  switch (d) {
    case KwicDelimiter::Sentences:
      return LastChars(TrimToSentenceStart(marked, ".?!", " ", words), kKwicContextLimit);
    case KwicDelimiter::UserDefined:
      return LastChars(TrimToSentenceStart(marked, "/", "", words), kKwicContextLimit);
    case KwicDelimiter::WordWindow: {
      std::string w = TakeLastWords(marked, o.NbWords, words);
      // The sentence cut applies inside the window, so it can only shorten it.
      if (o.WithinSentence) w = TrimToSentenceStart(w, ".?!", " ", words);
      return LastChars(std::move(w), kKwicContextLimit);
    }
    default:
      // None keeps the last 1000 characters.
      return LastChars(marked, kKwicContextLimit);
  }
}

std::string KwicRightContext(std::string_view after, const KwicContextOptions& o, const Tokenizer& words) {
  using kwic_search::FirstChars;
  KwicDelimiter d = o.Delimiter;
  if (d == KwicDelimiter::Paragraph && !o.MemoField) d = KwicDelimiter::None;
  switch (d) {
    case KwicDelimiter::Paragraph:
      // A lone line feed ends a paragraph like a carriage return.
      return FirstChars(TrimToSentenceEnd(after, "\r\n", "", words), kKwicContextLimit);
    case KwicDelimiter::Sentences:
      return FirstChars(TrimToSentenceEnd(after, ".?!", " ", words), kKwicContextLimit);
    case KwicDelimiter::UserDefined:
      return FirstChars(TrimToSentenceEnd(after, "/", "", words), kKwicContextLimit);
    case KwicDelimiter::WordWindow: {
      std::string w = TakeFirstWords(after, o.NbWords, words);
      if (o.WithinSentence) w = TrimToSentenceEnd(w, ".?!", " ", words);
      return FirstChars(std::move(w), kKwicContextLimit);
    }
    default:
      // None marks line ends and keeps the first 1000 characters.
      return FirstChars(TrimSpaces(MarkParagraphs(after, o.ParagraphMarks)), kKwicContextLimit);
  }
}

std::string LeftContextAt(std::string_view text, size_t start, const KwicContextOptions& o, const Tokenizer& words) {
  // Trailing spaces are trimmed in every case: the stretch ends before them.
  size_t end = std::min(start, text.size());
  while (end > 0 && text[end - 1] == ' ') --end;
  // At most kStretch characters before the match: start 5000 with no spaces before it gives [2936,
  // 5000); start 100 gives [0, 100).
  const size_t from = end > kwic_search::kStretch ? end - kwic_search::kStretch : 0;
  return KwicLeftContext(text.substr(from, end - from), o, words);
}

std::string RightContextAt(std::string_view text, size_t end, const KwicContextOptions& o, const Tokenizer& words) {
  size_t from = std::min(end, text.size());
  while (from < text.size() && text[from] == ' ') ++from;
  return KwicRightContext(text.substr(from, kwic_search::kStretch), o, words);
}

std::vector<uint32_t> BuildKwicCaseList(const CaseRecordStore& store, std::string_view keyword) {
  std::vector<uint32_t> records;
  const auto id = store.KeywordId(keyword);
  // A keyword the store does not know gives no records.
  if (!id) return records;
  for (uint32_t ci : store.CasesWithKeyword(*id)) records.push_back(store.RecordNumber(ci));
  std::sort(records.begin(), records.end());
  return records;
}

bool OverlapHasChosenCategory(CompiledDictionary& matcher, bool overlap, std::string_view chosen) {
  bool has = false;
  if (overlap)
    for (const int i : matcher.OverlapList)
      if (matcher.InclusionList.GetItemText(i) == chosen) has = true;
  matcher.OverlapList.clear();
  return has;
}

KwicResult RunKwicSearch(KwicState& kwic, RunState& state, const AnalysisOptions& options, const KwicInput& input,
                         bool ShowProgress) {
  KwicResult result;
  UiServices& ui = *state.Ui;
  // A run still marked busy only beeps and returns an empty result.
  if (kwic.KwicBusy) {
    ui.Beep();
    return result;
  }
  // The pass is held for the rest of the function; a refusal names the pass that runs.
  const PassRun pass(ui, kKwicPass);
  if (!pass) {
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  const std::unique_ptr<TextSearchSetup> made = MakeTextSearchSetup(state, options, input, result.Error, result);
  // A setup error returns before the busy flag is set, so nothing is left to undo.
  if (!result.Error.empty()) return result;
  TextSearchSetup& setup = *made;
  kwic.KwicBusy = true;
  if (ShowProgress) ShowStopButton(ui);
  // Listed state and sort index are recorded before the run, so they hold even when it fails.
  kwic.KwicListed = true;
  kwic.KwicSortIndex = options.KWICSort;
  try {
    kwic_search::KwicRun run(state, options, input, setup, result);
    run.Prepare(kwic);
    run.Loop();
  } catch (const std::exception& e) {
    // A damaged record or memo: the rows so far stay listed.
    result.Error = e.what();
    ShowErrorBox(ui, result.Error);
  }
  result.Stopped = ui.StopRequested();
  if (ShowProgress) {
    // The bool parameter ShowProgress hides the function of that name, hence the qualified call.
    lexi::ShowProgress(ui, 0);
    HideStopButton(ui);
  }
  // The busy flag is cleared and the lemmatizer freed whether the run ended normally, on a stop or
  // on a caught exception.
  kwic.KwicBusy = false;
  setup.FreeLemmatizer();
  SetInfoText(ui, "Number of items: " + std::to_string(result.Rows.size()));
  return result;
}

}  // namespace lexi
