#include "engine/CaseCounter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace lexi {

namespace casecounter {

// The words of a counter's tables, each kept once for the whole count in
// blocks that never move, so the tables hold views of them: a view is half
// the size of a string, and a word costs no allocation of its own. A plain
// word's item shares the bytes of its token.
class WordStore {
 public:
  std::string_view Keep(std::string_view w) {
    if (w.empty()) return {};
    if (static_cast<size_t>(end_ - next_) < w.size()) {
      const size_t size = std::max(kBlockBytes, w.size());
      blocks_.emplace_back(new char[size]);
      next_ = blocks_.back().get();
      end_ = next_ + size;
    }
    std::memcpy(next_, w.data(), w.size());
    const std::string_view kept(next_, w.size());
    next_ += w.size();
    return kept;
  }

 private:
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// A table entry's word: a view of bytes the counter's WordStore keeps.
using KeptWord = WordView;

}  // namespace casecounter

// What a token resolves to, found once per distinct token (after
// lemmatization and case normalisation). A token that may start a phrase
// of either list is looked up in full every time (the words after it
// decide). Every worker keeps a table of these for the distinct words it
// meets, read at random once per token: an entry is kept to 32 bytes, and
// the table's array starts on a cache line, so that one never spans two
// (its hash is worked out again from its word when the table grows; its
// weight is that of its inclusion entry).
struct CaseCounter::TokenEntry {
  casecounter::KeptWord word;
  int inclusion = -1;  // InclusionList index, -1 not found
  int item = -1;       // what is counted; -1 nothing (uncoded words not processed)
  // Its further categories: Tables::overlaps[overlaps], -1 none; for a
  // phrase head, its own look-ups: Tables::heads[overlaps].
  int overlaps = -1;
  bool resolved = false;
  bool phraseHead = false;
  bool excluded = false;
  bool hasTerms = false;  // the entry stands for rule terms
};

// A counted item, numbered in the order this counter met it (kept small
// as a token's entry is).
struct CaseCounter::ItemEntry {
  casecounter::KeptWord word;
  uint32_t caseSerial = 0;  // the last case that counted it
  uint32_t caseSlot = 0;    // its place in that case's items
  bool keyword = false;     // counted in KeywordFreqList and the per-case rows
  bool hasRow = false;      // a case of the run gave it a row
};

// A word read ahead: where it stands in the batch's bytes (see BatchBytes),
// and the reader's state after it.
struct CaseCounter::PendingToken {
  uint32_t offset = 0, length = 0;
  uint32_t rawOffset = 0, rawLength = 0;  // the word before lemmatization
  uint64_t hash = 0;
  size_t end = 0;  // position in the text after the word
  int64_t paragraph = 1, sentence = 1, section = 1;
  bool insideBrackets = false, insideBraces = false;
};

struct CaseCounter::Tables {
  WordMap<TokenEntry> tokens;
  WordMap<ItemEntry> items;
  std::vector<int> categoryItems;  // by InclusionList index
  std::vector<double> entryWeights;  // by InclusionList index, of the entries the tokens found
  std::vector<uint64_t> rowKeys;     // by item: RowOrderKey of its word, for the items with rows
  std::vector<std::vector<int>> overlaps;  // of the tokens with further categories
  std::vector<HeadLookUps> heads;          // of the tokens that may start a phrase
  std::vector<int> termsOf;                // by InclusionList index: its rule terms in terms, -1 not known yet
  std::vector<std::vector<std::string>> terms;
  std::vector<int> ruleEntries;            // by rule: the InclusionList index of its name
  // With tokens kept by their raw word: each token's lemma (the token's own
  // bytes when lemmatization leaves the word as it is).
  std::vector<casecounter::KeptWord> lemmas;
  std::vector<PendingToken> batch;
  casecounter::WordStore words;
};

namespace casecounter {

// How many words apart the stages of fetching the look-ups are.
inline constexpr size_t kPrefetchStep = 8;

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

uint64_t RowHash(int item, int textVar, uint32_t unit) {
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(item)) << 32) ^ (static_cast<uint64_t>(unit) << 8) ^
               static_cast<uint64_t>(textVar);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

}  // namespace casecounter

// The first 8 bytes of the keyword followed by a tab, zero-filled, read as
// a big-endian number. The store orders keywords byte by byte as if each
// ended in a tab, and a keyword before another that it begins; a zero past
// the end of the shorter one stands below the tab or byte of the longer
// one at that place.
uint64_t RowOrderKey(std::string_view keyword) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    unsigned char c = 0;
    if (i < keyword.size())
      c = static_cast<unsigned char>(keyword[i]);
    else if (i == keyword.size())
      c = '\t';
    key = (key << 8) | c;
  }
  return key;
}

void CaseJob::ClearCounts() {
  complete = false;
  words = 0;
  categorized = 0;
  wordTotal = 0;
  excludedWeight = 0;
  items.clear();
  rows.clear();
  newItems.clear();
  firstRowWords.clear();
  newMatched.clear();
}

void BlockSummer::Add(const CaseJob& job, BlockSums& sums) {
  // Room first, so that a case enters the sums whole or not at all (running
  // out of memory leaves no part of a case to be merged).
  size_t end = 0;
  for (const CaseItemCount& c : job.items) end = std::max(end, static_cast<size_t>(c.item) + 1);
  if (end > slotOf_.size()) slotOf_.resize(std::max(end, 2 * slotOf_.size()), -1);
  std::vector<BlockItemSum>& out = sums.items;
  if (out.capacity() - out.size() < job.items.size())
    out.reserve(std::max(out.size() + job.items.size(), 2 * out.capacity()));
  for (const CaseItemCount& c : job.items) {
    const auto item = static_cast<size_t>(c.item);
    if (slotOf_[item] < 0) {
      sums.items.push_back(BlockItemSum{c.item, 0.0, 0, 0});
      slotOf_[item] = static_cast<int32_t>(sums.items.size() - 1);
    }
    BlockItemSum& s = sums.items[static_cast<size_t>(slotOf_[item])];
    s.frequency += c.frequency;
    s.cases += 1;
    s.lastCase = job.recordNumber;
  }
}

void BlockSummer::Done(const BlockSums& sums) {
  for (const BlockItemSum& s : sums.items) slotOf_[static_cast<size_t>(s.item)] = -1;
}

CaseCounter::CaseCounter(const CaseCounterSetup& setup, Tokenizer& tok, CompiledDictionary& dict,
                         const FastStringList& keywords, const std::atomic<bool>& stop, std::function<void()> tick)
    : setup_(setup), tok_(tok), dict_(dict), keywords_(keywords), stop_(stop), tick_(std::move(tick)),
      tables_(std::make_unique<Tables>()) {
  static_assert(sizeof(void*) != 8 || (sizeof(TokenEntry) == 32 && sizeof(ItemEntry) == 32));
  dict_.Words = &tok_;
  dict_.MatchedSink = &matched_;
  // Without a lemma monitor (which counts every replacement as it is
  // read) the tokens are kept by their raw word and lemmatized once each,
  // at their first reading: one look-up per token, as without lemmas.
  rawTokens_ = tok_.Lemmas.On && tok_.Lemmas.LemmaMonitor == nullptr;
  if (!rawTokens_) tok_.Lemmas.Known = &lemmaWords_;
  if (rawTokens_) dict_.ReadAheadLemmas = this;
  tables_->batch.reserve(setup_.batchSize);
}

CaseCounter::~CaseCounter() {
  if (dict_.MatchedSink == &matched_) dict_.MatchedSink = nullptr;
  if (tok_.Lemmas.Known == &lemmaWords_) tok_.Lemmas.Known = nullptr;
  if (dict_.ReadAheadLemmas.get() == this) dict_.ReadAheadLemmas = nullptr;
}

void CaseCounter::Count(CaseJob& job) {
  job.ClearCounts();
  matched_.added = &job.newMatched;
  struct Detach {
    MatchedWordSet& m;
    ~Detach() { m.added = nullptr; }
  } detach{matched_};
  job.firstNewItem = static_cast<int>(tables_->items.size());
  job.textVarTotals.assign(static_cast<size_t>(setup_.textVarCount), 0.0);
  job.textVarUnits.assign(static_cast<size_t>(setup_.textVarCount), 0);
  ++caseSerial_;
  wordNumber_ = 0;
  lastUnitText_ = -1;
  {
    const OccurrenceUnit u = setup_.unit;
    countUnits_ = setup_.keepRows && (u == OccurrenceUnit::SameParagraph || u == OccurrenceUnit::SameSentence ||
                                      u == OccurrenceUnit::UserSection || u == OccurrenceUnit::WindowOfWords);
  }
  tok_.StartCase();
  termRows_.clear();
  for (int t = 0; t < static_cast<int>(job.texts.size()); ++t) {
    if (Stopped()) return;
    CountText(job, t);
  }
  if (Stopped()) return;
  // The rules over the case's terms.
  if (setup_.rulesExist && !termRows_.empty()) {
    if (tables_->ruleEntries.empty()) tables_->ruleEntries = dict_.RuleEntries();
    dict_.ApplyRulesToCase(termRows_, tables_->ruleEntries, [&](int inclusionIndex) {
      entryWeight_ = dict_.InclusionList.GetValue(inclusionIndex, 1);
      CountCategory(job, inclusionIndex);
    });
  }
  for (const size_t s : usedSlots_) rowSlots_[s] = -1;
  usedSlots_.clear();
  OrderRows(job);
  job.complete = true;
}

// The case's rows in the order the store keeps them, sorted here so that
// the thread merging the cases only copies them. The rows are sorted by
// place, each with the first bytes of its keyword as a number that orders
// as the store's comparison does (kept per keyword from its first row):
// most comparisons end there.
void CaseCounter::OrderRows(CaseJob& job) {
  std::vector<CaseRowCount>& rows = job.rows;
  for (size_t r = 0; r < rows.size(); ++r) rows[r].order = static_cast<uint32_t>(r + 2);
  if (rows.size() < 2) return;
  const CaseRecordStore::Layout layout{setup_.textVarCount, 0, setup_.unit};
  const WordMap<ItemEntry>& items = tables_->items;
  const std::vector<uint64_t>& rowKeys = tables_->rowKeys;
  std::vector<KeyedRow>& keyed = keyedRows_;
  keyed.clear();
  for (size_t r = 0; r < rows.size(); ++r)
    keyed.push_back(KeyedRow{rowKeys[static_cast<size_t>(rows[r].item)], static_cast<uint32_t>(r)});
  std::sort(keyed.begin(), keyed.end(), [&](const KeyedRow& ka, const KeyedRow& kb) {
    if (ka.key != kb.key) return ka.key < kb.key;
    const CaseRowCount& a = rows[ka.row];
    const CaseRowCount& b = rows[kb.row];
    const bool same = a.item == b.item;
    return CaseRecordStore::RowTextLess(layout, same ? std::string_view() : items[a.item].word.view(), a.textVar,
                                        a.unit, same ? std::string_view() : items[b.item].word.view(), b.textVar,
                                        b.unit);
  });
  std::vector<CaseRowCount>& ordered = orderedRows_;
  ordered.clear();
  for (const KeyedRow& k : keyed) ordered.push_back(rows[k.row]);
  std::copy(ordered.begin(), ordered.end(), rows.begin());
}

// One text variable, read in batches of words.
void CaseCounter::CountText(CaseJob& job, int t) {
  std::vector<PendingToken>& batch = tables_->batch;
  textVarNo_ = t + 1;
  // A plain text's buffer and this one change places, and the text is
  // upper-cased where it stands: the buffers go round between the reader
  // and the counters, keeping their room (up to kKeptTextRoom), and no case
  // costs a new string. A text the reader left in rich text is made plain
  // here.
  std::string& text = job.texts[static_cast<size_t>(t)];
  if (static_cast<size_t>(t) < job.richText.size() && job.richText[static_cast<size_t>(t)])
    text_ = RichCaseText(text, *job.codeFilter);
  else
    std::swap(text_, text);
  tok_.NormalizeCaseInPlace(text_);
  TextCursor cur(text_);
  int pendingSkip = 0;  // words of a matched phrase still to pass over
  while (!cur.Empty() && !Stopped()) {
    ReadBatch(cur);
    const casecounter::ReaderState after = casecounter::ReaderState::Of(tok_);
    for (size_t j = 0; j < batch.size() && !Stopped(); ++j) {
      // Three stages: the slot, then the entry it names, then the counted
      // item and the word's bytes of that entry.
      const size_t k = casecounter::kPrefetchStep;
      if (j + 3 * k < batch.size()) tables_->tokens.PrefetchSlot(batch[j + 3 * k].hash);
      if (j + 2 * k < batch.size()) tables_->tokens.PrefetchEntry(batch[j + 2 * k].hash);
      if (j + k < batch.size()) {
        const TokenEntry* e = tables_->tokens.FirstCandidate(batch[j + k].hash);
        if (e) {
          if (e->item >= 0) tables_->items.PrefetchAt(e->item);
          __builtin_prefetch(e->word.data);
          // A raw token's lemma, read first thing (by the entry's place).
          if (rawTokens_) {
            const auto at = static_cast<size_t>(e - &tables_->tokens[0]);
            if (at < tables_->lemmas.size()) __builtin_prefetch(&tables_->lemmas[at]);
          }
        }
      }
      // A raw token is found (or kept, with its lemma) before anything
      // else: a word whose lemma is empty is no token at all, as when the
      // reader lemmatizes (it neither counts nor passes for a phrase's word).
      int token = -1;
      if (rawTokens_) {
        token = RawToken(batch[j]);
        if (tables_->lemmas[static_cast<size_t>(token)].size == 0) continue;
      }
      if (pendingSkip > 0) {
        --pendingSkip;
        continue;
      }
      CountToken(job, batch[j], t, pendingSkip, token);
    }
    after.Restore(tok_);
  }
  EmptyText(text_);
  EmptyText(job.texts[static_cast<size_t>(t)]);
}

// A buffer keeps its room for the next text unless one huge text made it
// larger than kKeptTextRoom: that room is given back.
void CaseCounter::EmptyText(std::string& s) {
  if (s.capacity() > kKeptTextRoom)
    std::string().swap(s);
  else
    s.clear();
}

// Cuts a batch of words ahead, each with the reader's state after it, so
// the look-ups of the next words can be fetched early. Unless the reader
// lemmatizes them, the words stay where they stand in the text (no copy):
// see BatchBytes. A word's place is kept in 32 bits, so a text longer than
// that has its words copied to the batch's arena instead.
void CaseCounter::ReadBatch(TextCursor& cur) {
  std::vector<PendingToken>& batch = tables_->batch;
  batch.clear();
  arena_.clear();
  wordsInText_ = !(tok_.Lemmas.On && !rawTokens_) && text_.size() <= UINT32_MAX;
  const std::string_view bytes = BatchBytes();
  std::string_view last;
  bool took = false;
  while (batch.size() < setup_.batchSize && !cur.Empty()) {
    std::string_view word;
    if (wordsInText_) {
      last = word = tok_.TakeWordInPlace(cur);
      took = true;
    } else if (rawTokens_) {
      // Raw tokens are lemmatized by the counter, not the reader.
      word_.assign(tok_.TakeWordInPlace(cur));
      tok_.LastRawWord = word_;
      word = word_;
    } else {
      tok_.GetNextWord(cur, word_);
      word = word_;
    }
    if (word.empty()) continue;
    PendingToken& p = batch.emplace_back();
    if (wordsInText_) {
      p.offset = static_cast<uint32_t>(word.data() - bytes.data());
      p.length = static_cast<uint32_t>(word.size());
      // Raw tokens are lemmatized by the counter, not the reader.
      if (rawTokens_) {
        p.rawOffset = p.offset;
        p.rawLength = p.length;
      }
    } else {
      p.offset = static_cast<uint32_t>(arena_.size());
      p.length = static_cast<uint32_t>(word_.size());
      arena_ += word_;
      if (rawTokens_) {
        p.rawOffset = p.offset;
        p.rawLength = p.length;
      } else if (tok_.Lemmas.On) {
        p.rawOffset = static_cast<uint32_t>(arena_.size());
        p.rawLength = static_cast<uint32_t>(tok_.LastRawWord.size());
        arena_ += tok_.LastRawWord;
      }
    }
    p.hash = HashWord(word);
    p.end = cur.Position();
    p.paragraph = tok_.ParagraphNumber;
    p.sentence = tok_.SentenceNumber;
    p.section = tok_.SectionNumber;
    p.insideBrackets = tok_.InsideBrackets;
    p.insideBraces = tok_.InsideBraces;
  }
  // The reader's last word, as if each word had been taken with GetNextWord.
  if (took) tok_.LastRawWord.assign(last);
}

// The bytes the batch's words stand in: the text being counted, or the
// arena of the words the reader lemmatized.
std::string_view CaseCounter::BatchBytes() const {
  return wordsInText_ ? std::string_view(text_) : std::string_view(arena_);
}

// One token: the counters, then its exclusion, category and overlaps.
void CaseCounter::CountToken(CaseJob& job, const PendingToken& p, int t, int& pendingSkip, int ti) {
  // The token's bytes stay in the batch's arena until the batch is done.
  const std::string_view arena = BatchBytes();
  std::string_view word(arena.data() + p.offset, p.length);
  tok_.ParagraphNumber = p.paragraph;
  tok_.SentenceNumber = p.sentence;
  tok_.SectionNumber = p.section;
  wordNumber_ += 1;
  job.wordTotal += job.weight;
  job.textVarTotals[static_cast<size_t>(t)] += job.weight;
  if (countUnits_) {
    // The unit numbers of a text only grow: a new one is a new unit.
    const uint32_t unit =
        UnitNumber(setup_.unit, UnitCounters{static_cast<uint32_t>(p.paragraph), static_cast<uint32_t>(p.sentence),
                                             static_cast<uint32_t>(p.section), static_cast<uint32_t>(wordNumber_)});
    if (t != lastUnitText_ || unit != lastUnit_) {
      ++job.textVarUnits[static_cast<size_t>(t)];
      lastUnitText_ = t;
      lastUnit_ = unit;
    }
  }
  job.words += 1;
  if (tick_ && ++tokenTick_ == 100) {
    tokenTick_ = 0;
    tick_();
  }
  entryWeight_ = 1;
  WordMap<TokenEntry>& tokens = tables_->tokens;
  if (ti < 0) ti = tokens.Find(word, p.hash);
  if (ti < 0) ti = tokens.Add(tables_->words.Keep(word), p.hash);
  TokenEntry& te = tokens[ti];
  if (!te.resolved) {
    // The look-ups note the raw form of the word they match: this token's,
    // not that of the last word read ahead.
    if (tok_.Lemmas.On)
      tok_.LastRawWord.assign(arena.substr(p.rawOffset, p.rawLength));
    else
      tok_.LastRawWord.assign(word);
    Resolve(job, te, WordOf(ti));
  }
  if (rawTokens_) {
    // From here on the token is its lemma.
    const casecounter::KeptWord& lemma = tables_->lemmas[static_cast<size_t>(ti)];
    if (lemma.data != te.word.data) word = lemma.view();
  }
  if (te.phraseHead) {
    word_.assign(word);
    CountPhraseHead(job, p, te, WordOf(ti), pendingSkip);
    return;
  }
  // The usual token: everything known from its first reading.
  if (te.excluded) {
    job.excludedWeight += job.weight;
    return;
  }
  if (te.inclusion >= 0) {
    job.categorized += 1;
    entryWeight_ = tables_->entryWeights[static_cast<size_t>(te.inclusion)];
    if (tok_.Lemmas.On && p.rawLength > 0 && arena.substr(p.rawOffset, p.rawLength) != word)
      matched_.Add(arena.substr(p.rawOffset, p.rawLength));
    if (te.hasTerms) AddTerms(te.inclusion);
  }
  if (te.item >= 0) CountItem(job, te.item);
  if (te.overlaps >= 0) CountOverlaps(job, tables_->overlaps[static_cast<size_t>(te.overlaps)]);
}

// A possible phrase: the look-ups read the words after it, from where the
// reader stood after this word.
void CaseCounter::CountPhraseHead(CaseJob& job, const PendingToken& p, TokenEntry& te, std::string_view word,
                                  int& pendingSkip) {
  dict_.PhraseText = TextCursor(text_);
  dict_.PhraseText.SetPosition(p.end);
  tok_.InsideBrackets = p.insideBrackets;
  tok_.InsideBraces = p.insideBraces;
  if (tok_.Lemmas.On)
    tok_.LastRawWord.assign(BatchBytes().substr(p.rawOffset, p.rawLength));
  else
    tok_.LastRawWord = word_;
  const HeadLookUps& head = tables_->heads[static_cast<size_t>(te.overlaps)];
  if (setup_.exclOn &&
      dict_.TakeFound(dict_.ExclusionList, word_, head.exclusion, dict_.ExclusionHasPhrases(), dict_.Exclusion) >= 0) {
    job.excludedWeight += job.weight;
    pendingSkip = dict_.PhraseWordCount - 1;
    return;
  }
  int found = -1;
  if (setup_.catOn) {
    found = dict_.TakeFound(dict_.InclusionList, word_, head.inclusion, dict_.InclusionHasPhrases(), dict_.Inclusion);
    if (found >= 0) {
      job.categorized += 1;
      entryWeight_ = dict_.InclusionList.GetValue(found, 1);
      if (setup_.rulesExist) AddTerms(found);
      pendingSkip = dict_.PhraseWordCount - 1;
    }
  }
  if (found >= 0) {
    CountCategory(job, found);
  } else if (!(setup_.catOn && setup_.run->UncodedInfo)) {
    if (te.item < 0) te.item = ItemFor(job, word, false, true);
    CountItem(job, te.item);
  }
  if (setup_.run->Overlap && !dict_.OverlapList.empty()) {
    const std::vector<int> overlaps = dict_.OverlapList;
    CountOverlaps(job, overlaps);
  }
  dict_.OverlapList.clear();
}

// The further categories of an overlapping entry.
void CaseCounter::CountOverlaps(CaseJob& job, const std::vector<int>& overlaps) {
  for (const int o : overlaps) {
    entryWeight_ = dict_.InclusionList.GetValue(o, 1);
    CountCategory(job, o);
    if (setup_.rulesExist) AddTerms(o);
  }
}

// The first reading of a distinct token: its look-ups, kept.
void CaseCounter::Resolve(CaseJob& job, TokenEntry& te, std::string_view word) {
  te.resolved = true;
  const std::string w(word);
  if (setup_.exclOn && dict_.ExclusionHasPhrases()) {
    dict_.Exclusion.PhraseCandidates(w, candidates_);
    te.phraseHead = !candidates_.empty();
  }
  if (!te.phraseHead && setup_.catOn && dict_.InclusionHasPhrases()) {
    candidates_.clear();
    dict_.Inclusion.PhraseCandidates(w, candidates_);
    te.phraseHead = !candidates_.empty();
  }
  candidates_.clear();
  if (te.phraseHead) {
    KeepHeadLookUps(te, w);
    return;
  }
  // This token's results are kept here: the matcher need not keep them too.
  struct NoCache {
    CompiledDictionary& d;
    explicit NoCache(CompiledDictionary& dd) : d(dd) { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = false; }
    ~NoCache() { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = true; }
  } noCache(dict_);
  te.excluded = setup_.exclOn && dict_.FindExclusion(w) >= 0;
  dict_.OverlapList.clear();
  if (te.excluded) return;
  if (setup_.catOn) {
    te.inclusion = dict_.FindInclusion(w);
    if (te.inclusion >= 0) {
      std::vector<double>& weights = tables_->entryWeights;
      if (weights.empty()) weights.assign(static_cast<size_t>(dict_.InclusionList.Count()), 1.0);
      weights[static_cast<size_t>(te.inclusion)] = dict_.InclusionList.GetValue(te.inclusion, 1);
      if (setup_.run->Overlap && !dict_.OverlapList.empty()) {
        te.overlaps = static_cast<int>(tables_->overlaps.size());
        tables_->overlaps.push_back(dict_.OverlapList);
      }
      if (setup_.rulesExist) te.hasTerms = !TermsOf(te.inclusion).empty();
      te.item = CategoryItem(job, te.inclusion);
    }
    dict_.OverlapList.clear();
  }
  if (te.inclusion < 0 && !(setup_.catOn && setup_.run->UncodedInfo)) te.item = ItemFor(job, word, false, true);
}

// A possible phrase head's own look-ups (what depends on the word alone),
// made once: each of its tokens then only reads the words after it.
void CaseCounter::KeepHeadLookUps(TokenEntry& te, const std::string& w) {
  HeadLookUps h;
  if (setup_.exclOn)
    h.exclusion = dict_.LookUpWord(dict_.ExclusionList, w, dict_.ExclusionHasWildcards(), dict_.ExclusionHasPhrases(),
                                   dict_.Exclusion);
  if (setup_.catOn)
    h.inclusion = dict_.LookUpWord(dict_.InclusionList, w, dict_.InclusionHasWildcards(), dict_.InclusionHasPhrases(),
                                   dict_.Inclusion);
  tables_->heads.push_back(std::move(h));
  te.overlaps = static_cast<int>(tables_->heads.size() - 1);
}

// The word a token stands for, kept by the counter: its lemma with raw
// tokens, else its own word.
std::string_view CaseCounter::WordOf(int token) const {
  if (rawTokens_) return tables_->lemmas[static_cast<size_t>(token)].view();
  return tables_->tokens[token].word.view();
}

// A raw token read ahead: its entry, added with its lemma at its first
// reading.
int CaseCounter::RawToken(const PendingToken& p) {
  const std::string_view raw(BatchBytes().data() + p.offset, p.length);
  WordMap<TokenEntry>& tokens = tables_->tokens;
  int ti = tokens.Find(raw, p.hash);
  if (ti < 0) {
    ti = tokens.Add(tables_->words.Keep(raw), p.hash);
    KeepLemma(ti);
  }
  return ti;
}

// A raw token's lemma, worked out once.
void CaseCounter::KeepLemma(int token) {
  const casecounter::KeptWord raw = tables_->tokens[token].word;
  std::string lemma(raw.view());
  tok_.LemmatizeTaken(lemma);
  std::vector<casecounter::KeptWord>& lemmas = tables_->lemmas;
  if (lemmas.size() <= static_cast<size_t>(token)) lemmas.resize(static_cast<size_t>(token) + 1);
  casecounter::KeptWord& kept = lemmas[static_cast<size_t>(token)];
  if (lemma == raw.view())
    kept = raw;
  else
    kept.assign(tables_->words.Keep(lemma));
}

// The lemma of a raw token this counter has read (its tokens table is
// the one the next token's look-up reads).
bool CaseCounter::FindLemma(std::string_view raw, std::string& lemma) const {
  if (!rawTokens_) return false;
  const WordMap<TokenEntry>& tokens = tables_->tokens;
  const int ti = tokens.Find(raw, HashWord(raw));
  // Every raw token has its lemma from its first reading.
  if (ti < 0 || static_cast<size_t>(ti) >= tables_->lemmas.size()) return false;
  lemma.assign(tables_->lemmas[static_cast<size_t>(ti)].view());
  return true;
}

// The item of a word: "_" + word for a plain word equal to a keyword (with
// "Exclude words equal to category names"). found tells that the token was
// found in the inclusion list; kept, that word's bytes are the counter's
// own (a token's word), which a new item then shares.
int CaseCounter::ItemFor(CaseJob& job, std::string_view word, bool found, bool kept) {
  std::string_view w = word;
  if (setup_.run->ExcludeCName && !found && !setup_.allWordsAreKeywords && keywords_.IndexOf(word) >= 0) {
    prefixed_.assign(1, '_');
    prefixed_ += word;
    w = prefixed_;
    kept = false;
  }
  WordMap<ItemEntry>& items = tables_->items;
  const uint64_t h = HashWord(w);
  int i = items.Find(w, h);
  if (i < 0) {
    i = items.Add(kept ? w : tables_->words.Keep(w), h);
    items[i].keyword = setup_.allWordsAreKeywords || keywords_.IndexOf(w) >= 0;
    job.newItems.emplace_back(w);
  }
  return i;
}

// The category of an inclusion entry (overlaps, rules, phrases): its item
// is found once per entry.
void CaseCounter::CountCategory(CaseJob& job, int inclusionIndex) { CountItem(job, CategoryItem(job, inclusionIndex)); }

int CaseCounter::CategoryItem(CaseJob& job, int inclusionIndex) {
  std::vector<int>& items = tables_->categoryItems;
  if (items.empty()) items.assign(static_cast<size_t>(dict_.InclusionList.Count()), -1);
  int& item = items[static_cast<size_t>(inclusionIndex)];
  if (item < 0) item = ItemFor(job, dict_.InclusionList.GetItemText(inclusionIndex), true, false);
  return item;
}

void CaseCounter::CountItem(CaseJob& job, int item) {
  ItemEntry& e = tables_->items[item];
  const double weight = entryWeight_ * job.weight;
  if (e.caseSerial != caseSerial_) {
    e.caseSerial = caseSerial_;
    e.caseSlot = static_cast<uint32_t>(job.items.size());
    job.items.push_back(CaseItemCount{item, 0.0});
  }
  job.items[e.caseSlot].frequency += weight;
  if (!e.keyword || !setup_.keepRows) return;
  UnitCounters counters;
  counters.paragraph = static_cast<uint32_t>(tok_.ParagraphNumber);
  counters.sentence = static_cast<uint32_t>(tok_.SentenceNumber);
  counters.section = static_cast<uint32_t>(tok_.SectionNumber);
  counters.word = static_cast<uint32_t>(wordNumber_);
  const uint32_t unit = UnitNumber(setup_.unit, counters);
  // The case's row of (item, text variable, unit), by open addressing.
  if (rowSlots_.size() < 2 * (job.rows.size() + 1)) {
    rowSlots_.assign(std::max<size_t>(64, rowSlots_.size() * 2), -1);
    usedSlots_.clear();
    const size_t mask = rowSlots_.size() - 1;
    for (size_t r = 0; r < job.rows.size(); ++r) {
      const CaseRowCount& row = job.rows[r];
      size_t s = casecounter::RowHash(row.item, row.textVar, row.unit) & mask;
      while (rowSlots_[s] >= 0) s = (s + 1) & mask;
      rowSlots_[s] = static_cast<int32_t>(r);
      usedSlots_.push_back(s);
    }
  }
  const size_t mask = rowSlots_.size() - 1;
  size_t s = casecounter::RowHash(item, textVarNo_, unit) & mask;
  while (rowSlots_[s] >= 0) {
    CaseRowCount& row = job.rows[static_cast<size_t>(rowSlots_[s])];
    if (row.item == item && row.textVar == textVarNo_ && row.unit == unit) {
      row.frequency += weight;
      return;
    }
    s = (s + 1) & mask;
  }
  rowSlots_[s] = static_cast<int32_t>(job.rows.size());
  usedSlots_.push_back(s);
  job.rows.push_back(CaseRowCount{item, textVarNo_, unit, weight});
  if (!e.hasRow) {
    std::vector<uint64_t>& keys = tables_->rowKeys;
    if (keys.size() <= static_cast<size_t>(item)) keys.resize(std::max(static_cast<size_t>(item) + 1, 2 * keys.size()));
    keys[static_cast<size_t>(item)] = RowOrderKey(e.word.view());
    e.hasRow = true;
    job.firstRowWords.emplace_back(item, std::string(e.word.view()));
  }
}

// The rule terms of an inclusion entry, at the reader's position.
void CaseCounter::AddTerms(int inclusionIndex) {
  for (const std::string& term : TermsOf(inclusionIndex))
    termRows_.push_back(TermRow{term, textVarNo_, tok_.ParagraphNumber, tok_.SentenceNumber, wordNumber_});
}

// The rule terms of an inclusion entry, found once per entry (a token
// that stands for terms adds them at every reading).
const std::vector<std::string>& CaseCounter::TermsOf(int inclusionIndex) {
  std::vector<int>& known = tables_->termsOf;
  if (known.empty()) known.assign(static_cast<size_t>(dict_.InclusionList.Count()), -1);
  int& k = known[static_cast<size_t>(inclusionIndex)];
  if (k < 0) {
    std::vector<std::string> terms;
    dict_.RuleTermsOf(dict_.InclusionList.Strings(inclusionIndex), terms);
    tables_->terms.push_back(std::move(terms));
    k = static_cast<int>(tables_->terms.size() - 1);
  }
  return tables_->terms[static_cast<size_t>(k)];
}

}  // namespace lexi
