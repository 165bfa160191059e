#include "engine/WordCount.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "engine/CaseText.h"
#include "engine/DictionaryFiles.h"
#include "engine/EventPump.h"
#include "engine/NumberFormat.h"
#include "engine/Preprocess.h"
#include "engine/Sampling.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/WordMap.h"
#include "platform/DbfMemo.h"
#include "platform/TextFile.h"

namespace lexi {

namespace wordcount_impl {

namespace fs = std::filesystem;

// Keeps the items of list for which keep(index) holds, in order, in one
// sweep; the list keeps its settings.
template <class Keep>
void KeepItems(FastStringList& list, Keep&& keep) {
  FastStringList out;
  out.SetDuplicates(list.DuplicatesMode());
  bool removed = false;
  for (int i = 0; i < list.Count(); ++i) {
    if (keep(i))
      out.AddItem(list.Item(i));
    else
      removed = true;
  }
  if (!removed) return;
  const bool sorted = list.Sorted();
  const int sortKey = list.SortKey;
  if (sorted) out.SetSorted(true);  // already in order: one pass of the sort
  out.SortKey = sortKey;
  list = std::move(out);
}

// The value a frequency filter reads: slot 1 (frequency) or slot 2 (case
// occurrence).
double FilterValue(const StringList& list, int i, bool byFrequency) {
  return list.GetValue(i, byFrequency ? 1 : 2);
}

std::optional<double> NumberOf(const XValue& v) {
  switch (v.type) {
    case XValue::Type::Numeric:
      return v.number;
    case XValue::Type::Character:
      return ParseHostNumber(v.text);
    default:
      return std::nullopt;
  }
}

// What a token resolves to, found once per distinct token (after
// lemmatization and case normalisation). A token that may start a phrase
// of either list is looked up in full every time (the words after it
// decide).
struct TokenEntry {
  std::string word;
  uint64_t hash = 0;
  bool resolved = false;
  bool phraseHead = false;
  bool excluded = false;
  int inclusion = -1;     // InclusionList index, -1 not found
  double entryWeight = 1;
  bool hasTerms = false;  // the entry stands for rule terms
  std::vector<int> overlaps;
  int target = -1;        // what is counted; -1 nothing (uncoded words not processed)
};

// One counted item. Its counts gather here during the record loop and
// enter the word lists when the loop ends (FlushCounts), in the order of
// first appearance, exactly as counting them in the lists one by one would
// leave them; the item's keyword-list position is fixed at creation
// (the list only grows at the flush).
struct TargetEntry {
  std::string word;
  uint64_t hash = 0;
  double frequency = 0;   // slot 1
  double cases = 0;       // slot 2
  int64_t lastCase = 0;   // slot 3
  bool counted = false;
  int keywordIndex = -1;  // position in KeywordFreqList before the loop
  int64_t storeId = -1;
};

// A word read ahead: where it stands in the batch's arena, and the reader's
// state after it.
struct PendingToken {
  uint32_t offset = 0, length = 0;
  uint32_t rawOffset = 0, rawLength = 0;  // the word before lemmatization
  uint64_t hash = 0;
  size_t end = 0;  // position in the text after the word
  int64_t paragraph = 1, sentence = 1, section = 1;
  bool insideBrackets = false, insideBraces = false;
};
// How many words apart the stages of fetching the look-ups are.
inline constexpr size_t kPrefetchStep = 4;

// What the tokenizer knows after a word (restored after a batch).
struct ReaderState {
  int64_t paragraph, sentence, section;
  bool insideBrackets, insideBraces;
  std::string lastRawWord;
  static ReaderState Of(const Tokenizer& t) {
    return {t.ParagraphNumber, t.SentenceNumber, t.SectionNumber, t.InsideBrackets, t.InsideBraces, t.LastRawWord};
  }
  void Restore(Tokenizer& t) const {
    t.ParagraphNumber = paragraph;
    t.SentenceNumber = sentence;
    t.SectionNumber = section;
    t.InsideBrackets = insideBrackets;
    t.InsideBraces = insideBraces;
    t.LastRawWord = lastRawWord;
  }
};

// The state of one run of the record loop.
class WordCounter {
 public:
  WordCounter(RunState& state, const AnalysisOptions& run, Tokenizer& tok, CaseRecordStore* store,
              OccurrenceUnit unit)
      : state_(state), run_(run), tok_(tok), store_(store), unit_(unit) {}

  // The per-token counting step: word is a plain word or a category key;
  // found tells that the token was found in the inclusion list.
  void CountCaseWord(const std::string& word, bool found) { CountTarget(TargetFor(word, found)); }
  // The same for the category of an inclusion entry (overlaps, rules,
  // phrases): its target is found once per entry.
  void CountCategory(const CompiledDictionary& dict, int inclusionIndex) {
    if (categoryTargets_.empty()) categoryTargets_.assign(static_cast<size_t>(dict.InclusionList.Count()), -1);
    int& target = categoryTargets_[static_cast<size_t>(inclusionIndex)];
    if (target < 0) target = TargetFor(dict.InclusionList.GetItemText(inclusionIndex), true);
    CountTarget(target);
  }

  // The cached resolution of a token.
  TokenEntry& Token(const std::string& word, uint64_t h) {
    int i = tokens_.Find(word, h);
    if (i < 0) i = tokens_.Add(word, h);
    return tokens_[i];
  }
  // The target of a word: "_" + word for a plain word equal to a keyword
  // (with "Exclude words equal to category names").
  int TargetFor(const std::string& word, bool found) {
    const std::string* w = &word;
    if (run_.ExcludeCName && !found && !state_.AllWordsAreKeywords && state_.KeywordFreqList.IndexOf(word) >= 0) {
      prefixed_.assign(1, '_');
      prefixed_ += word;
      w = &prefixed_;
    }
    const uint64_t h = HashWord(*w);
    int i = targets_.Find(*w, h);
    if (i < 0) {
      i = targets_.Add(*w, h);
      targets_[i].keywordIndex = state_.KeywordFreqList.IndexOf(*w);
    }
    return i;
  }
  // Start fetching what the look-up of a word with hash h will read.
  void PrefetchSlot(uint64_t h) const { tokens_.PrefetchSlot(h); }
  void PrefetchEntry(uint64_t h) const { tokens_.PrefetchEntry(h); }
  void PrefetchTarget(uint64_t h) {
    if (const TokenEntry* e = tokens_.FirstCandidate(h); e && e->target >= 0) targets_.PrefetchAt(e->target);
  }

  void CountTarget(int target) {
    TargetEntry& t = targets_[target];
    const double weight = EntryWeight * CaseWeight;
    const int64_t r = RecordNumber;
    if (!t.counted) {
      t.counted = true;
      t.cases = 1;
      t.lastCase = r;
      order_.push_back(target);
    } else if (t.lastCase != r) {
      t.cases += 1;
      t.lastCase = r;
    }
    t.frequency += weight;
    if (!state_.AllWordsAreKeywords && t.keywordIndex < 0) return;
    if (store_) {
      if (t.storeId < 0) t.storeId = store_->KeywordIdFor(t.word);
      UnitCounters counters;
      counters.paragraph = static_cast<uint32_t>(tok_.ParagraphNumber);
      counters.sentence = static_cast<uint32_t>(tok_.SentenceNumber);
      counters.section = static_cast<uint32_t>(tok_.SectionNumber);
      counters.word = static_cast<uint32_t>(WordNumber);
      store_->AddCountById(static_cast<uint32_t>(t.storeId), TextVarNo, UnitNumber(unit_, counters), weight);
    }
  }
  // Puts the gathered counts into WordFreqList and KeywordFreqList (both
  // counting) and forgets them.
  void FlushCounts() {
    FastStringList& words = state_.WordFreqList;
    FastStringList& keywords = state_.KeywordFreqList;
    auto put = [](FastStringList& list, int index, const TargetEntry& t) {
      if (index < 0) {
        list.AppendWithValue(t.word, t.lastCase, t.frequency);
        index = list.Count() - 1;
        list.SetValue(index, 2, t.cases);
      } else {
        // A keyword of the compile: as if counted there one by one.
        list.SetValue(index, 1, list.GetValue(index, 1) + t.frequency);
        list.SetValue(index, 2, list.GetValue(index, 2) + t.cases);
        list.SetValue(index, 3, static_cast<double>(t.lastCase));
      }
    };
    for (const int ti : order_) {
      TargetEntry& t = targets_[ti];
      put(words, words.IndexOf(t.word), t);
      if (t.keywordIndex >= 0 || state_.AllWordsAreKeywords) put(keywords, t.keywordIndex, t);
      t.frequency = 0;
      t.cases = 0;
      t.lastCase = 0;
      t.counted = false;
    }
    order_.clear();
  }

  double CaseWeight = 1;
  double EntryWeight = 1;
  uint32_t RecordNumber = 0;
  int TextVarNo = 1;
  int64_t WordNumber = 0;

 private:
  RunState& state_;
  const AnalysisOptions& run_;
  Tokenizer& tok_;
  CaseRecordStore* store_;
  OccurrenceUnit unit_;
  std::string prefixed_;
  WordMap<TokenEntry> tokens_;
  WordMap<TargetEntry> targets_;
  std::vector<int> order_;  // targets in the order of their first count
  std::vector<int> categoryTargets_;  // by InclusionList index
};

// Records whose text could not be read (a memo pointer past the end of the
// memo file, a read error): they are left out of the count like a case
// without a weight, and listed once when the count ends.
class DamagedRecords {
 public:
  static constexpr size_t kListed = 20;
  void Add(uint32_t recNo, const std::string& reason) {
    if (listed_.size() < kListed) listed_.emplace_back(recNo, reason);
    ++count_;
  }
  bool Empty() const { return count_ == 0; }
  std::string Message() const {
    std::string text = "Records left out of the count because their text cannot be read:";
    for (const auto& [recNo, reason] : listed_) text += "\nRecord " + std::to_string(recNo) + ": " + reason;
    if (count_ > listed_.size()) text += "\n... and " + std::to_string(count_ - listed_.size()) + " more";
    return text;
  }

 private:
  std::vector<std::pair<uint32_t, std::string>> listed_;
  size_t count_ = 0;
};

// Sets the count's end time on every way out of it, an exception too, so
// the processing time shown is never negative.
struct CountEndTimeGuard {
  RunState& state;
  UiServices& ui;
  bool set = false;
  void Set() {
    state.CountEndTime = ui.SteadyNow();
    set = true;
  }
  ~CountEndTimeGuard() {
    if (!set) state.CountEndTime = ui.SteadyNow();
  }
};

std::string StatusText(double totalWordsRead, uint32_t keyNo) {
  return "Words processed: " + FormatGeneral(std::round(totalWordsRead)) + "  Case #" + std::to_string(keyNo) + " ";
}


// One analysis run, in the order of its steps: set-up and checks, the
// record loop with its per-case work, the passes after the loop and the
// end of the run.
class CountRun {
 public:
  CountRun(RunState& state, const AnalysisOptions& options, const WordCountInput& input)
      : state_(state), ui_(*state.Ui), run_(options), input_(input), dict_(state.Dictionary),
        preprocess_(input.Folders, ui_) {}

  WordCountResult Run() {
    if (!LoadPreprocessing()) return result_;
    CheckDictionaryFiles();
    PrepareLemmatizer();
    ResetCounters();
    PrepareStoreAndLists();
    Compile();
    pump_.emplace(ui_);
    const bool stopped = ui_.StopRequested();
    if (!stopped) FindFields();
    if (!stopped && result_.Error.empty()) RunRecordLoop();
    PassesAfterLoop();
    EndRun();
    return result_;
  }

 private:
  // 1. The preprocessing routine: a routine whose settings cannot be
  // loaded ends the run before anything is reset.
  bool LoadPreprocessing() {
    if (!preprocess_.LoadPreprocessInfo(run_)) {
      result_.UncheckPreprocessing = true;
      return false;
    }
    result_.Ran = true;
    return true;
  }

  // 2. Categorization and exclusion without their files; the unit of the
  // per-case records.
  void CheckDictionaryFiles() {
    if (run_.SubstitutionActive && !FindDictionaryFile(run_.ChangeL)) {
      run_.SubstitutionActive = false;
      result_.UncheckSubstitutionActive = true;
    }
    if (run_.ExclusionActive && !FindDictionaryFile(run_.ExclusionL)) {
      run_.ExclusionActive = false;
      result_.UncheckExclusionActive = true;
    }
    const OccurrenceUnit chosen = OccurrenceUnitFromItem(run_.OccIndicator);
    unit_ = chosen == OccurrenceUnit::None ? OccurrenceUnit::SameCase : chosen;
  }

  // 3. The tokenizer; the lemmatizer lives during the run only.
  void PrepareLemmatizer() {
    lemmatization_ = PrepareTokenizer(tok_, run_, input_.Folders.programFolder, dict_.ExclusionList,
                                      run_.isMonitorCB ? &state_.LemmaMonitor : nullptr, ui_);
    if (lemmatization_.UncheckStemmingActive) {
      result_.UrlToOpen = lemmatization_.UrlToOpen;
      run_.StemmingActive = false;
      result_.UncheckStemmingActive = true;
    }
  }

  // 4. Reset.
  void ResetCounters() {
    ShowStopButton(ui_);
    ui_.SetStopRequested(false);
    state_.TotalWordsRead = 0;
    state_.ValidCaseCount = 0;
    state_.ExcludedCases = 0;
    state_.WordsProcessed = 0;
    state_.CategorizedCount = 0;
    state_.ExcludedWordsCount = 0;
    result_.ResetStatType = true;
  }

  // 5-6. The per-case store and the lists.
  void PrepareStoreAndLists() {
    layout_.textVarCount = std::max(1, static_cast<int>(input_.TextVariables.size()));
    layout_.crossVarCount = static_cast<int>(input_.CrossVariables.size());
    layout_.unit = unit_;
    state_.CaseRecords.reset();
    state_.CaseRecords = std::make_unique<CaseRecordStore>(layout_, run_.WorkOnDisk, input_.Folders.tempFolder);
    store_ = run_.CrossInfo ? nullptr : state_.CaseRecords.get();
    state_.WordFreqList.ClearStats();
    state_.WordFreqList.SetSorted(true);
    state_.MonitorSubstitutions = run_.isMonitorCB;
    state_.LemmaMonitor.ClearStats();
    state_.LemmaMonitor.SetSorted(true);
  }

  // 7. The compile.
  void Compile() {
    state_.CountStartTime = ui_.SteadyNow();
    endTime_.emplace(state_, ui_);
    const CompileResult compiled =
        dict_.CompileDictionaries(run_, input_.Tree, input_.Hooks, tok_, state_.KeywordFreqList, ui_);
    state_.CaseRecordsCompile = store_ ? dict_.CompileSerial : 0;
    if (compiled.UncheckSubstitutionActive) {
      run_.SubstitutionActive = false;
      result_.UncheckSubstitutionActive = true;
    }
    if (compiled.UncheckExclusionActive) {
      run_.ExclusionActive = false;
      result_.UncheckExclusionActive = true;
    }
    result_.CheckOverlap = compiled.CheckOverlap;
    result_.ShowFirstPage = compiled.ShowFirstPage;
    if (compiled.CheckOverlap) run_.Overlap = true;
    state_.KeywordFreqList.SetSorted(true);
    state_.AllWordsAreKeywords = state_.KeywordFreqList.Empty() || run_.ForceInclude;
    catOn_ = run_.SubstitutionActive;
    exclOn_ = run_.ExclusionActive;
  }

  // 8. Every text and cross-tabulation variable (and the weighting
  // variable) must be a field of the data file.
  void FindFields() {
    fields_ = FindCountFields(input_.Table->FieldRecord(), input_.TextVariables, input_.CrossVariables,
                              run_.WeightVariable, input_.Variables);
    if (!fields_.Error.empty()) {
      result_.Error = fields_.Error;
      ShowErrorBox(ui_, result_.Error);
    }
  }

  // 9-11. The match lists, the first record and the record loop. An error
  // inside the loop ends it: the end of the run still runs, the passes
  // after the loop do not.
  void RunRecordLoop() {
    loopRan_ = true;
    dict_.PrepareInclusionMatchLists();
    dict_.PrepareExclusionMatchLists();
    dict_.Words = &tok_;
    RecordCursor& cursor = *input_.Cursor;

    // 10. Rules, progress, the sample's seed.
    rulesExist_ = catOn_ && !dict_.RuleList.empty();
    const size_t recordCount = cursor.OrderCount();
    step_ = recordCount > 0 ? 100.0 / static_cast<double>(recordCount) : 100.0;
    state_.SampleSeed = ui_.RandomSeed();
    CaseSampler sampler(state_.SampleSeed);
    state_.ZeroKeywords.ClearStats();

    counter_.emplace(state_, run_, tok_, store_, unit_);
    textVarTotals_.assign(static_cast<size_t>(layout_.textVarCount), 0.0);
    caseTexts_.assign(fields_.Text.size(), std::string());
    codeFilter_ = CodeFilterOptions{run_.CodeFilterActive, run_.CodeFilterInclude, run_.CodeFilterList};
    pre_ = preprocess_.PreprocessInfo.Active ? &preprocess_ : nullptr;
    lemmasOn_ = tok_.Lemmas.On;
    // Words are read in batches; with the lemma monitor one at a time, so
    // that a Stop leaves no word read ahead in the monitor.
    batchSize_ = state_.MonitorSubstitutions ? 1 : 256;
    batch_.reserve(batchSize_);

    state_.WordFreqList.BeginCounting();
    state_.KeywordFreqList.BeginCounting();
    dict_.MatchedWords.BeginCounting();  // many new raw forms: sorted once at the end
    state_.LemmaMonitor.BeginCounting();

    bool atRecord = cursor.First();
    if (atRecord && run_.SampleOnly) atRecord = sampler.Skip(cursor, run_.SkipSize);
    const VariableInfoList noVariables;
    const VariableInfoList& variables = input_.Variables ? *input_.Variables : noVariables;
    std::optional<CrossValueCheck> check;
    if (atRecord) check.emplace(cursor.Record(), variables, input_.CrossVariables, run_.IncludeMissing);

    try {
      while (atRecord && !ui_.StopRequested()) {
        if (ReadCase(cursor.Record(), *check, variables))
          CountCase(cursor);
        else
          state_.ExcludedCases += 1;
        // h. The next record: skip first with sampling, never past the end.
        atRecord = cursor.Next();
        if (atRecord && run_.SampleOnly) atRecord = sampler.Skip(cursor, run_.SkipSize);
      }
    } catch (const std::exception& e) {
      if (store_) store_->AbandonCase();
      result_.Error = e.what();
      ShowErrorBox(ui_, result_.Error);
      loopRan_ = false;
    }
    counter_->FlushCounts();
    state_.WordFreqList.EndCounting();
    state_.KeywordFreqList.EndCounting();
    dict_.MatchedWords.EndCounting();
    state_.LemmaMonitor.EndCounting();
  }

  // 11a-b. The cross values, the weight and the texts of the record
  // reached; false leaves the record out of the count. A record whose text
  // cannot be read is left out, and the count goes on.
  bool ReadCase(const XbaseRecord& record, const CrossValueCheck& check, const VariableInfoList& variables) {
    bool valid = check.CaseHasValidCrossValues();
    counter_->CaseWeight = 1;
    if (valid && fields_.Weight) {
      const auto w = CaseWeightOf(record, fields_, variables);
      if (!w)
        valid = false;  // a case without a weight cannot be counted
      else
        counter_->CaseWeight = *w;
    }
    if (!valid) return false;
    try {
      for (size_t t = 0; t < fields_.Text.size(); ++t)
        caseTexts_[t] = GetCaseText(record, fields_.Text[t], codeFilter_, pre_);
    } catch (const DbfError& e) {
      damaged_.Add(record.RecNo(), e.what());
      return false;
    }
    return true;
  }

  // 11c-g. One case: its case row, its text variables, its rules and its
  // rows in the store.
  void CountCase(RecordCursor& cursor) {
    const XbaseRecord& record = cursor.Record();
    keyNo_ = cursor.KeyNo();
    counter_->RecordNumber = record.RecNo();
    if (store_) {
      crossValues_.clear();
      for (int f : fields_.Cross)
        crossValues_.push_back(f >= 0 ? CrossValue::FromXValue(record.FieldValue(f)) : CrossValue::Empty());
      store_->BeginCase(counter_->RecordNumber, crossValues_);
    }
    counter_->WordNumber = 0;
    tok_.StartCase();
    caseWordTotal_ = 0;
    std::fill(textVarTotals_.begin(), textVarTotals_.end(), 0.0);
    termRows_.clear();
    if (keyNo_ % 10 == 0) pump_->Point([this] { ShowStatus(); });
    state_.ValidCaseCount += 1;

    for (int t = 0; t < static_cast<int>(fields_.Text.size()) && !ui_.StopRequested(); ++t) CountText(t);
    // f. Rules over the case's terms.
    if (rulesExist_ && !termRows_.empty()) {
      dict_.ApplyRulesToCase(termRows_, [&](int inclusionIndex) {
        counter_->EntryWeight = dict_.InclusionList.GetValue(inclusionIndex, 1);
        counter_->CountCategory(dict_, inclusionIndex);
      });
    }
    if (store_) store_->EndCase(caseWordTotal_, textVarTotals_);
  }

  // 11e. One text variable, read in batches of words.
  void CountText(int t) {
    counter_->TextVarNo = t + 1;
    text_ = std::move(caseTexts_[static_cast<size_t>(t)]);
    if (tok_.Options.UpperCaseWords) text_ = tok_.NormalizeCase(text_);
    TextCursor cur(text_);
    int pendingSkip = 0;  // words of a matched phrase still to pass over
    while (!cur.Empty() && !ui_.StopRequested()) {
      ReadBatch(cur);
      const ReaderState after = ReaderState::Of(tok_);
      for (size_t j = 0; j < batch_.size() && !ui_.StopRequested(); ++j) {
        // Three stages: the slot, then the entry it names, then the
        // counted item of that entry.
        if (j + 3 * kPrefetchStep < batch_.size()) counter_->PrefetchSlot(batch_[j + 3 * kPrefetchStep].hash);
        if (j + 2 * kPrefetchStep < batch_.size()) counter_->PrefetchEntry(batch_[j + 2 * kPrefetchStep].hash);
        if (j + kPrefetchStep < batch_.size()) counter_->PrefetchTarget(batch_[j + kPrefetchStep].hash);
        if (pendingSkip > 0) {
          --pendingSkip;
          continue;
        }
        CountToken(batch_[j], t, pendingSkip);
      }
      after.Restore(tok_);
    }
  }

  // Cuts a batch of words ahead, each with the reader's state after it, so
  // the look-ups of the next words can be fetched early.
  void ReadBatch(TextCursor& cur) {
    batch_.clear();
    arena_.clear();
    while (batch_.size() < batchSize_ && !cur.Empty()) {
      tok_.GetNextWord(cur, word_);
      if (word_.empty()) continue;
      PendingToken p;
      p.offset = static_cast<uint32_t>(arena_.size());
      p.length = static_cast<uint32_t>(word_.size());
      arena_ += word_;
      if (lemmasOn_) {
        p.rawOffset = static_cast<uint32_t>(arena_.size());
        p.rawLength = static_cast<uint32_t>(tok_.LastRawWord.size());
        arena_ += tok_.LastRawWord;
      }
      p.hash = HashWord(word_);
      p.end = cur.Position();
      p.paragraph = tok_.ParagraphNumber;
      p.sentence = tok_.SentenceNumber;
      p.section = tok_.SectionNumber;
      p.insideBrackets = tok_.InsideBrackets;
      p.insideBraces = tok_.InsideBraces;
      batch_.push_back(p);
    }
  }

  // 11e 1-5. One token: the counters, then its exclusion, category and
  // overlaps.
  void CountToken(const PendingToken& p, int t, int& pendingSkip) {
    WordCounter& counter = *counter_;
    word_.assign(arena_, p.offset, p.length);
    tok_.ParagraphNumber = p.paragraph;
    tok_.SentenceNumber = p.sentence;
    tok_.SectionNumber = p.section;
    counter.WordNumber += 1;
    caseWordTotal_ += counter.CaseWeight;
    textVarTotals_[static_cast<size_t>(t)] += counter.CaseWeight;
    state_.WordsProcessed += 1;
    state_.TotalWordsRead += counter.CaseWeight;
    if (++tokenTick_ == 100) {
      tokenTick_ = 0;
      pump_->Point([this] { ShowStatus(); });
    }
    counter.EntryWeight = 1;
    TokenEntry& te = counter.Token(word_, p.hash);
    if (!te.resolved) Resolve(te);
    if (te.phraseHead) {
      CountPhraseHead(p, te, pendingSkip);
      return;
    }
    // The usual token: everything known from its first reading.
    if (te.excluded) {
      state_.ExcludedWordsCount += counter.CaseWeight;
      return;
    }
    if (te.inclusion >= 0) {
      state_.CategorizedCount += 1;
      counter.EntryWeight = te.entryWeight;
      if (lemmasOn_ && p.rawLength > 0 && std::string_view(arena_).substr(p.rawOffset, p.rawLength) != word_)
        dict_.MatchedWords.Add(arena_.substr(p.rawOffset, p.rawLength));
      if (te.hasTerms) AddTerms(te.inclusion);
    }
    if (te.target >= 0) counter.CountTarget(te.target);
    CountOverlaps(te.overlaps);
  }

  // A possible phrase: the look-ups read the words after it, from where
  // the reader stood after this word.
  void CountPhraseHead(const PendingToken& p, TokenEntry& te, int& pendingSkip) {
    WordCounter& counter = *counter_;
    dict_.PhraseText = TextCursor(text_);
    dict_.PhraseText.SetPosition(p.end);
    tok_.InsideBrackets = p.insideBrackets;
    tok_.InsideBraces = p.insideBraces;
    if (lemmasOn_)
      tok_.LastRawWord.assign(arena_, p.rawOffset, p.rawLength);
    else
      tok_.LastRawWord = word_;
    if (exclOn_ && dict_.FindExclusion(word_) >= 0) {
      state_.ExcludedWordsCount += counter.CaseWeight;
      pendingSkip = dict_.PhraseWordCount - 1;
      return;
    }
    int found = -1;
    if (catOn_) {
      found = dict_.FindInclusion(word_);
      if (found >= 0) {
        state_.CategorizedCount += 1;
        counter.EntryWeight = dict_.InclusionList.GetValue(found, 1);
        if (rulesExist_) AddTerms(found);
        pendingSkip = dict_.PhraseWordCount - 1;
      }
    }
    if (found >= 0) {
      counter.CountCategory(dict_, found);
    } else if (!(catOn_ && run_.UncodedInfo)) {
      if (te.target < 0) te.target = counter.TargetFor(word_, false);
      counter.CountTarget(te.target);
    }
    if (run_.Overlap && !dict_.OverlapList.empty()) CountOverlaps(dict_.OverlapList);
    dict_.OverlapList.clear();
  }

  // The further categories of an overlapping entry.
  void CountOverlaps(const std::vector<int>& overlaps) {
    for (const int o : overlaps) {
      counter_->EntryWeight = dict_.InclusionList.GetValue(o, 1);
      counter_->CountCategory(dict_, o);
      if (rulesExist_) AddTerms(o);
    }
  }

  // The first reading of a distinct token: its look-ups, kept.
  void Resolve(TokenEntry& te) {
    te.resolved = true;
    const std::string& w = te.word;
    if (exclOn_ && dict_.ExclusionHasPhrases()) {
      dict_.Exclusion.PhraseCandidates(w, candidates_);
      te.phraseHead = !candidates_.empty();
    }
    if (!te.phraseHead && catOn_ && dict_.InclusionHasPhrases()) {
      candidates_.clear();
      dict_.Inclusion.PhraseCandidates(w, candidates_);
      te.phraseHead = !candidates_.empty();
    }
    candidates_.clear();
    if (te.phraseHead) return;
    // This token's results are kept here: the matcher need not keep them
    // too (its cache serves the phrase heads).
    struct NoCache {
      CompiledDictionary& d;
      explicit NoCache(CompiledDictionary& dd) : d(dd) { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = false; }
      ~NoCache() { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = true; }
    } noCache(dict_);
    te.excluded = exclOn_ && dict_.FindExclusion(w) >= 0;
    dict_.OverlapList.clear();
    if (te.excluded) return;
    if (catOn_) {
      te.inclusion = dict_.FindInclusion(w);
      if (te.inclusion >= 0) {
        te.entryWeight = dict_.InclusionList.GetValue(te.inclusion, 1);
        if (run_.Overlap) te.overlaps = dict_.OverlapList;
        if (rulesExist_) {
          terms_.clear();
          dict_.RuleTermsOf(dict_.InclusionList.Strings(te.inclusion), terms_);
          te.hasTerms = !terms_.empty();
        }
        te.target = counter_->TargetFor(dict_.InclusionList.GetItemText(te.inclusion), true);
      }
      dict_.OverlapList.clear();
    }
    if (te.inclusion < 0 && !(catOn_ && run_.UncodedInfo)) te.target = counter_->TargetFor(w, false);
  }

  // The rule terms of an inclusion entry, at the reader's position.
  void AddTerms(int inclusionIndex) {
    terms_.clear();
    dict_.RuleTermsOf(dict_.InclusionList.Strings(inclusionIndex), terms_);
    for (std::string& term : terms_)
      termRows_.push_back(
          TermRow{std::move(term), counter_->TextVarNo, tok_.ParagraphNumber, tok_.SentenceNumber, counter_->WordNumber});
  }

  void ShowStatus() {
    SetInfoText(ui_, StatusText(state_.TotalWordsRead, keyNo_));
    ShowProgress(ui_, keyNo_ * step_);
  }

  // 12. The passes after the record loop; a Stop skips all but the
  // never-counted categories.
  void PassesAfterLoop() {
    const bool stopped = ui_.StopRequested();
    result_.Stopped = stopped;
    if (!loopRan_) return;
    if (!stopped && (!run_.SubstitutionActive || run_.ForceInclude)) AdjustWordList();
    if (!stopped) RemoveWords();
    LeaveCategoriesZero();
    result_.SortWordList = run_.SortWordList;
    if (!stopped) {
      SortWordList();
      state_.RecountNeeded = false;
    }
    if (!stopped && state_.AllWordsAreKeywords && store_) {
      SetInfoText(ui_, kCleaningWordList);
      FastStringList& keywords = state_.KeywordFreqList;
      store_->CleanWordList([&](std::string_view k) { return keywords.IndexOf(k) >= 0; });
      pump_->Pump();
    }
  }

  // 12a. "Add words with:" threshold; the categories of the dictionary stay.
  void AdjustWordList() {
    SetInfoText(ui_, kAdjustingWordList);
    FastStringList& keywords = state_.KeywordFreqList;
    std::unordered_set<std::string> categoryKeys;
    for (int i = 0; i < dict_.InclusionList.Count(); ++i) categoryKeys.insert(dict_.InclusionList.GetItemText(i));
    KeepItems(keywords, [&](int i) {
      return FilterValue(keywords, i, run_.MinStatF) >= run_.MinStat || categoryKeys.count(keywords.Strings(i)) != 0;
    });
  }

  // 12b. "Remove items occuring in more than", "Remove items with:", else
  // the never-counted keywords aside.
  void RemoveWords() {
    SetInfoText(ui_, kRemovingWords);
    FastStringList& keywords = state_.KeywordFreqList;
    if (run_.ForceExclude2 && state_.ValidCaseCount > 0) {
      const double cases = static_cast<double>(state_.ValidCaseCount);
      KeepItems(keywords, [&](int i) { return keywords.GetValue(i, 2) / cases * 100.0 <= run_.MaxPct; });
    }
    if (run_.ForceExclude) {
      KeepItems(keywords, [&](int i) { return FilterValue(keywords, i, run_.MinStatF2) >= run_.MinStat2; });
      return;
    }
    FastStringList& zero = state_.ZeroKeywords;
    zero.BeginCounting();
    KeepItems(keywords, [&](int i) {
      if (keywords.GetValue(i, 1) != 0) return true;
      zero.Add(keywords.Strings(i));
      return false;
    });
    zero.EndCounting();
  }

  // 12c. Never-counted categories (also after a stop).
  void LeaveCategoriesZero() {
    SetInfoText(ui_, kLeaveCategoriesZero);
    FastStringList& zero = state_.ZeroKeywords;
    if (!run_.LeaveZero) {
      zero.ClearStats();
      return;
    }
    if (zero.Empty()) return;
    FastStringList& words = state_.WordFreqList;
    words.BeginCounting();
    for (int i = 0; i < zero.Count(); ++i) {
      const int w = words.AddCount(zero.Strings(i), -1, 0);
      words.SetValue(w, 2, 0);
    }
    words.EndCounting();
  }

  // 12d. The order of the word list.
  void SortWordList() {
    SetInfoText(ui_, kSortingWordList);
    FastStringList& words = state_.WordFreqList;
    const FastStringList& keywords = state_.KeywordFreqList;
    if (run_.SortWordList == 3) {
      // By position in the keyword list; other words last.
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) {
        const int k = keywords.IndexOf(words.Strings(i));
        words.SetValue(i, 5, k >= 0 ? k : keywords.Count());
      }
      words.SortByValue(5, true);
    } else if (run_.SortWordList == 4) {
      // Words that end alike stand together, ordered by their endings.
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
      words.SetSorted(true);
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
    }
  }

  // 13. The end of the run (also after an error in the loop).
  void EndRun() {
    if (state_.CaseRecords) state_.CaseRecords->Finish();
    if (state_.MonitorSubstitutions) {
      try {
        result_.LemmaReviewEnabled = WriteLemmaMonitor(state_.LemmaMonitor, input_.Folders.tempFolder);
      } catch (const FileError& e) {
        ShowErrorBox(ui_, e.what());
      }
    }
    result_.TreeButtonEnabled =
        !(state_.ValidCaseCount >= kTreeButtonLimit && state_.KeywordFreqList.Count() >= kTreeButtonLimit);
    endTime_->Set();
    ShowProgress(ui_, 0);
    FillWordGrid(state_);
    HideStopButton(ui_);
    if (!damaged_.Empty()) ui_.ShowWarning(damaged_.Message());
    dict_.Words = nullptr;
    tok_.Lemmas = TokenizerLemmas{};
    ui_.ProcessEvents();
  }

  RunState& state_;
  UiServices& ui_;
  AnalysisOptions run_;  // the options as this run uses them
  const WordCountInput& input_;
  CompiledDictionary& dict_;
  WordCountResult result_;
  Tokenizer tok_;
  TokenizerLemmatization lemmatization_;  // read by tok_ until the end of the run
  Preprocessor preprocess_;
  OccurrenceUnit unit_ = OccurrenceUnit::SameCase;
  CaseRecordStore::Layout layout_;
  CaseRecordStore* store_ = nullptr;
  std::optional<CountEndTimeGuard> endTime_;
  std::optional<EventPump> pump_;
  DamagedRecords damaged_;
  CountFields fields_;
  bool catOn_ = false, exclOn_ = false, rulesExist_ = false, lemmasOn_ = false;
  bool loopRan_ = false;
  double step_ = 100;

  // The record loop's working state.
  std::optional<WordCounter> counter_;
  CodeFilterOptions codeFilter_;
  Preprocessor* pre_ = nullptr;
  std::vector<std::string> caseTexts_;
  std::vector<CrossValue> crossValues_;
  std::vector<TermRow> termRows_;
  std::vector<std::string> terms_;
  std::vector<double> textVarTotals_;
  double caseWordTotal_ = 0;
  uint32_t keyNo_ = 0;
  int tokenTick_ = 0;
  size_t batchSize_ = 256;
  std::vector<PendingToken> batch_;
  std::string arena_, word_, text_;
  std::vector<int> candidates_;
};

}  // namespace wordcount_impl

CountFields FindCountFields(const XbaseRecord& fields, const std::vector<std::string>& textVariables,
                            const std::vector<std::string>& crossVariables, const std::string& weightVariable,
                            const VariableInfoList* variables) {
  CountFields out;
  std::string missing;
  for (const std::string& name : textVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    out.Text.push_back(*f);
  }
  for (const std::string& name : crossVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) missing += (missing.empty() ? "" : ", ") + name;
    out.Cross.push_back(f ? *f : -1);
  }
  if (!weightVariable.empty()) {
    out.Weight = fields.FieldIndex(weightVariable);
    if (variables) out.WeightVar = variables->IndexOfVariable(weightVariable);
    if (!out.Weight) missing += (missing.empty() ? "" : ", ") + weightVariable;
  }
  if (out.Text.empty() || !missing.empty())
    out.Error = missing.empty() ? "No text variable to analyse." : "Variable not found: " + missing;
  return out;
}

std::optional<double> CaseWeightOf(const XbaseRecord& record, const CountFields& fields,
                                   const VariableInfoList& variables) {
  if (!fields.Weight) return 1.0;
  const auto w = wordcount_impl::NumberOf(record.FieldValue(*fields.Weight));
  if (!w || std::isnan(*w) || variables.IsMissingValue(fields.WeightVar, *w)) return std::nullopt;
  return w;
}

void UpdateWordSortCaptions(std::vector<std::string>& items, ShowMode show) {
  const bool included = show == ShowMode::Included;
  if (items.size() > 0) items[0] = included ? "Keyword" : "Word";
  if (items.size() > 4) items[4] = included ? "Keyword ending" : "Word ending";
}

std::vector<DictionaryItem> DictionaryItemsOf(const CategoryTree& tree) {
  std::vector<DictionaryItem> items;
  for (const CategoryItem* item : tree.Items()) {
    DictionaryItem d;
    d.Text = item->Text();
    d.Level = item->Level();
    d.Checked = item->Checked();
    d.Expanded = item->Expanded();
    items.push_back(std::move(d));
  }
  return items;
}

bool WriteLemmaMonitor(const FastStringList& monitor, const std::filesystem::path& tempFolder) {
  const std::filesystem::path file = tempFolder / kLemmaMonitorFile;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (monitor.Empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(monitor.Count()));
  for (int i = 0; i < monitor.Count(); ++i)
    lines.push_back(monitor.Strings(i) + "\t" + FormatGeneral(monitor.GetValue(i, 1)));
  WriteTextLines(file, lines);
  return true;
}

void ClearLemmaMonitor(FastStringList& monitor, const std::filesystem::path& tempFolder) {
  monitor.ClearStats();
  std::error_code ec;
  std::filesystem::remove(tempFolder / kLemmaMonitorFile, ec);
}

WordCountResult CountWords(RunState& state, const AnalysisOptions& options, const WordCountInput& input) {
  return wordcount_impl::CountRun(state, options, input).Run();
}

}  // namespace lexi
