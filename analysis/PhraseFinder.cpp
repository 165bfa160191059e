// The phrase finder's run over the data file.
#include "analysis/PhraseFinder.h"

#include <algorithm>
#include <exception>

#include "analysis/KeywordRetrieval.h"
#include "engine/EventPump.h"
#include "engine/Sampling.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"
#include "platform/DbfMemo.h"

namespace lexi {
namespace phrase_finder {

// Reads the records into a phrase corpus, as the run's set-up reads words.
class PhraseReader {
 public:
  PhraseReader(RunState& state, const TextSearchInput& input, TextSearchSetup& setup, PhraseCorpus& corpus)
      : state_(state), input_(input), setup_(setup), corpus_(corpus), ui_(*state.Ui), pump_(ui_) {
    const AnalysisOptions& run = setup.Run;
    chars_ = PhraseSegmentChars(run.ValidChar2, run.ProcessNumeric);
    lemmatize_ = setup.Words.Lemmas.On && setup.Words.Lemmas.Lemma;
    options_ = PhraseCountOptionsFrom(run);
  }

  // Every record of the cursor (sampled as the count samples); returns the
  // number of records read.
  int64_t ReadAll() {
    RecordCursor& cursor = *input_.Cursor;
    const AnalysisOptions& run = setup_.Run;
    const size_t passing = RecordsPassing(cursor);
    uint32_t position = 0;
    auto showProgress = [&] {
      ShowProgress(ui_, passing > 0 ? static_cast<double>(position) * 100.0 / static_cast<double>(passing) : 0.0);
    };
    // The sample of the last count: the same seed gives the same skips.
    CaseSampler sampler(state_.SampleSeed);
    bool at = cursor.First();
    if (at && run.SampleOnly) at = sampler.Skip(cursor, run.SkipSize);
    std::vector<std::string> texts;
    while (at && !ui_.StopRequested()) {
      const XbaseRecord& record = cursor.Record();
      position = cursor.KeyNo();
      pump_.Point(showProgress);
      if (ReadTexts(record, texts)) {
        ++casesRead_;
        for (const std::string& text : texts) AddText(text, static_cast<uint32_t>(casesRead_));
      }
      at = cursor.Next();
      if (at && run.SampleOnly) at = sampler.Skip(cursor, run.SkipSize);
    }
    return casesRead_;
  }

  const std::vector<uint32_t>& Skipped() const { return skipped_; }
  const std::string& SkipReason() const { return skipReason_; }

 private:
  // The texts of every text variable, or false (the record noted as
  // skipped) when one cannot be read.
  bool ReadTexts(const XbaseRecord& record, std::vector<std::string>& texts) {
    texts.clear();
    try {
      for (size_t t = 0; t < setup_.Fields.Text.size(); ++t) texts.push_back(setup_.CaseText(record, t));
    } catch (const DbfError& e) {
      skipped_.push_back(record.RecNo());
      if (skipReason_.empty()) skipReason_ = e.what();
      return false;
    }
    return true;
  }

  void AddText(const std::string& raw, uint32_t caseNo) {
    std::string text = setup_.Words.NormalizeCase(raw + " ");
    if (setup_.Run.InBraces) text = RemoveBracedText(text);
    CutPhraseSegments(text, chars_, setup_.Words.WordCoreSet, segments_);
    const PhraseCountOptions& o = options_;
    for (const std::string& segment : segments_) {
      SplitSegmentWords(segment, words_);
      numbers_.clear();
      for (const std::string_view w : words_) numbers_.push_back(Number(w));
      corpus_.AddSegment(numbers_, caseNo);
      const int64_t before = occurrences_;
      occurrences_ += SegmentPhraseOccurrences(static_cast<int64_t>(numbers_.size()), o.MinWords, o.MaxWords);
      if (occurrences_ / 1000 != before / 1000)
        pump_.Point([&] { SetInfoText(ui_, std::to_string(occurrences_ / 1000 * 1000)); });
    }
  }

  // The number of a word as the phrases hold it: with lemmatization its
  // lemma, case-normalised (each distinct word is lemmatized once).
  uint32_t Number(std::string_view word) {
    const uint32_t raw = surface_.WordNumber(word);
    if (raw >= lemmaOf_.size()) lemmaOf_.resize(raw + 1, UINT32_MAX);
    uint32_t& n = lemmaOf_[raw];
    if (n != UINT32_MAX) return n;
    std::string form(word);
    if (lemmatize_) {
      Tokenizer& words = setup_.Words;
      // The text was upper-cased for a case-insensitive analysis; the
      // lemmatizer reads words as they are written.
      const std::string asWritten = words.Options.UpperCaseWords ? cp1252::ToLower(form) : form;
      std::string lemma = words.NormalizeCase(words.Lemmas.Lemma(asWritten));
      if (!lemma.empty() && lemma.find(' ') == std::string::npos) form = std::move(lemma);
    }
    n = corpus_.WordNumber(form);
    return n;
  }

  RunState& state_;
  const TextSearchInput& input_;
  TextSearchSetup& setup_;
  PhraseCorpus& corpus_;
  UiServices& ui_;
  EventPump pump_;
  CharSet chars_;
  bool lemmatize_ = false;
  PhraseCountOptions options_;
  int64_t casesRead_ = 0;
  int64_t occurrences_ = 0;
  PhraseCorpus surface_;  // the words as read, before lemmatization
  std::vector<uint32_t> lemmaOf_;
  std::vector<std::string> segments_;
  std::vector<std::string_view> words_;
  std::vector<uint32_t> numbers_;
  std::vector<uint32_t> skipped_;
  std::string skipReason_;
};

// Stop hidden, the progress meter hidden and the lemmatizer freed on every
// way out of the run.
class RunEndGuard {
 public:
  RunEndGuard(UiServices& ui, TextSearchSetup& setup) : ui_(ui), setup_(setup) {}
  RunEndGuard(const RunEndGuard&) = delete;
  RunEndGuard& operator=(const RunEndGuard&) = delete;
  ~RunEndGuard() {
    setup_.FreeLemmatizer();
    ShowProgress(ui_, 0);
    HideStopButton(ui_);
  }

 private:
  UiServices& ui_;
  TextSearchSetup& setup_;
};

}  // namespace phrase_finder

PhraseRunResult FindPhrasesBtnClick(RunState& state, const AnalysisOptions& options, const TextSearchInput& input,
                                    PhraseCorpus* keepCorpus) {
  UiServices& ui = *state.Ui;
  PhraseRunResult result;
  const PassRun pass(ui, kPhrasePass);
  if (!pass) {
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  std::unique_ptr<TextSearchSetup> setup = MakeTextSearchSetup(state, options, input, result.Error, result);
  if (!setup || !result.Error.empty()) return result;

  CompiledDictionary& matcher = setup->Matcher;
  ShowStopButton(ui);
  PhraseCorpus corpus;
  {
    phrase_finder::RunEndGuard end(ui, *setup);
    phrase_finder::PhraseReader reader(state, input, *setup, corpus);
    result.CasesRead = reader.ReadAll();
    result.SkippedRecords = reader.Skipped();
    result.Stopped = ui.StopRequested();

    EventPump pump(ui);
    PhraseCountProgress progress;
    progress.Status = [&](const std::string& text) { SetInfoText(ui, text); };
    progress.Progress = [&](double percent) { pump.Point([&] { ShowProgress(ui, percent); }); };
    progress.StopRequested = [&] { return pump.Point(); };
    // A word alone is tested: a phrase entry never matches it.
    auto excluded = [&](uint32_t w) {
      matcher.PhraseText = TextCursor();
      const bool found = matcher.FindExclusion(corpus.Word(w)) >= 0;
      matcher.OverlapList.clear();
      return found;
    };
    PhraseCountOptions countOptions = PhraseCountOptionsFrom(setup->Run);
    countOptions.ExclusionActive = setup->ExclusionOn();
    PhraseCountResult counted = CountPhrases(corpus, countOptions, excluded, progress);
    result.Stopped = result.Stopped || counted.RemovalStopped;
    result.Phrases = std::move(counted.Phrases);

    if (setup->Run.RemoveInCat) {
      const FastStringList& inclusion = matcher.InclusionList;
      std::erase_if(result.Phrases, [&](const PhraseItem& p) {
        return inclusion.IndexOf(SpacesToUnderscores(p.Phrase)) >= 0;
      });
    }
    if (!reader.Skipped().empty()) ShowErrorBox(ui, SkippedRecordsText(reader.Skipped(), reader.SkipReason()));
  }
  if (keepCorpus) *keepCorpus = std::move(corpus);
  SetInfoText(ui, std::to_string(result.Phrases.size()) + " phrases");
  return result;
}

}  // namespace lexi
