// The phrase finder's segments and its n-gram counting over word numbers.
#include <algorithm>
#include <numeric>

#include "analysis/PhraseFinder.h"
#include "engine/WordLists.h"
#include "engine/WordMap.h"
#include "platform/Cp1252.h"

namespace lexi {
namespace phrase_counting {

// The word map's entry type; Word returns its word.
struct WordEntry {
  std::string word;
  uint64_t hash = 0;
};

// One n-gram: its first n - 1 words (another node; a word's own node for
// n = 2) and its last word. The nodes of single words are numbered as the
// words are.
struct Node {
  // For a single word's node the parent is not used; otherwise it is the node of the first length
  // - 1 words.
  uint32_t parent = 0;
  uint32_t word = 0;
  uint64_t freq = 0;
  uint64_t cases = 0;
  // cases grows when an occurrence's case differs from the one counted just before it, so it
  // counts runs of equal cases in the order occurrences arrive.
  uint32_t lastCase = UINT32_MAX;
  uint16_t length = 1;
};

// Marks both an empty slot and a child that does not exist.
constexpr uint32_t kNone = UINT32_MAX;

// (parent node, next word) -> node, by open addressing.
class ChildIndex {
 public:
  // The size must stay a power of two, because mask() takes the slot from the hash's low bits.
  ChildIndex() : slots_(1024, Slot{}) {}
  // A cache hint for a coming look-up of (parent, word).
  void Prefetch(uint32_t parent, uint32_t word) const { __builtin_prefetch(&slots_[Hash(Key(parent, word)) & mask()]); }
  uint32_t Find(uint32_t parent, uint32_t word) const {
    const uint64_t key = Key(parent, word);
    // Linear probing; the search ends because the table is never more than half full.
    for (size_t s = Hash(key) & mask();; s = (s + 1) & mask()) {
      if (slots_[s].node == kNone) return kNone;
      if (slots_[s].key == key) return slots_[s].node;
    }
  }
  // The node for (parent, word), made by make() when it is new.
  template <class Make>
  uint32_t FindOrAdd(uint32_t parent, uint32_t word, Make&& make) {
    // Grows before inserting, so 1024 slots hold at most 512 nodes.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t key = Key(parent, word);
    size_t s = Hash(key) & mask();
    for (;; s = (s + 1) & mask()) {
      if (slots_[s].node == kNone) break;
      if (slots_[s].key == key) return slots_[s].node;
    }
    // make runs only for a new key, and s stays the chosen empty slot because make does not touch
    // this index.
    const uint32_t node = make();
    slots_[s] = Slot{key, node};
    ++count_;
    return node;
  }
  // Room for n more nodes without growing on the way.
  void Reserve(size_t n) {
    size_t size = slots_.size();
    while ((count_ + n) * 2 > size) size *= 2;
    if (size > slots_.size()) Rehash(size);
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t node = kNone;
  };
  // The parent fills the high 32 bits and the word the low 32, so each pair has its own key.
  static uint64_t Key(uint32_t parent, uint32_t word) { return (uint64_t{parent} << 32) | word; }
  // Mixes the bits so that keys with neighbouring numbers spread over the slots.
  static uint64_t Hash(uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ULL;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44DULL;
    return x ^ (x >> 33);
  }
  size_t mask() const { return slots_.size() - 1; }
  void Grow() { Rehash(slots_.size() * 2); }
  void Rehash(size_t size) {
    // After the swap, slots_ is the new empty table of the given size and old holds the entries to
    // reinsert; count_ does not change.
    std::vector<Slot, HugePageAllocator<Slot>> old(size, Slot{});
    old.swap(slots_);
    for (const Slot& o : old) {
      if (o.node == kNone) continue;
      size_t s = Hash(o.key) & mask();
      while (slots_[s].node != kNone) s = (s + 1) & mask();
      slots_[s] = o;
    }
  }
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  size_t count_ = 0;
};

// A place in the corpus where a counted n-gram starts and may still grow.
struct Place {
  uint32_t start;   // token position in the corpus
  uint32_t end;     // the end of its segment
  uint32_t node;    // the n-gram that starts here
  uint32_t caseNo;  // the case of its segment
};

// Every n-gram of the corpus whose prefixes all reach the minimum
// frequency, up to maxWords words.
class NgramTrie {
 public:
  NgramTrie(const PhraseCorpus& corpus, int minFreq, int maxWords, const PhraseCountProgress* progress)
      : corpus_(corpus), minFreq_(static_cast<uint64_t>(std::max(minFreq, 1))) {
    nodes_.resize(corpus.WordCount());
    // Node w belongs to word w, so word numbers index single-word nodes directly.
    for (uint32_t w = 0; w < nodes_.size(); ++w) nodes_[w].word = w;
    std::vector<Place> places;
    places.reserve(corpus.TokenCount());
    for (size_t s = 0; s < corpus.SegmentCount(); ++s) {
      const auto seg = corpus.Segment(s);
      // The first pass counts every single word in every segment.
      for (const uint32_t w : seg) Count(nodes_[w], corpus.SegmentCase(s));
    }
    const uint32_t* tokens = corpus.Tokens().data();
    for (size_t s = 0; s < corpus.SegmentCount(); ++s) {
      const auto seg = corpus.Segment(s);
      const auto first = static_cast<uint32_t>(seg.data() - tokens);
      const auto end = static_cast<uint32_t>(first + seg.size());
      // A place needs at least one following word in its segment and a first word that reaches the
      // minimum.
      for (uint32_t i = first; i + 1 < end; ++i)
        if (nodes_[tokens[i]].freq >= minFreq_) places.push_back(Place{i, end, tokens[i], corpus.SegmentCase(s)});
    }
    for (int length = 2; length <= maxWords && !places.empty(); ++length) {
      // Example: with maxWords 5, the round for length 2 reports 25%; with maxWords 1 no round
      // runs.
      if (progress && progress->Progress) progress->Progress(100.0 * (length - 1) / std::max(1, maxWords - 1));
      Grow(places, length);
    }
  }

  const Node& At(uint32_t n) const { return nodes_[n]; }
  size_t Size() const { return nodes_.size(); }
  uint32_t Child(uint32_t parent, uint32_t word) const { return children_.Find(parent, word); }
  uint64_t MinFreq() const { return minFreq_; }
  // The words of a node, first word first.
  void WordsOf(uint32_t n, std::vector<uint32_t>& words) const {
    words.resize(nodes_[n].length);
    // Walks back through the parents, filling the words from the last to the first.
    for (size_t k = words.size(); k-- > 0;) {
      words[k] = nodes_[n].word;
      n = nodes_[n].parent;
    }
  }

 private:
  static void Count(Node& node, uint32_t caseNo) {
    node.freq += 1;
    if (node.lastCase != caseNo) {
      node.cases += 1;
      node.lastCase = caseNo;
    }
  }

  // Each place's n-gram of length - 1 words grows by the next word; the
  // places whose new n-gram reached the minimum and can grow further stay.
  void Grow(std::vector<Place>& places, int length) {
    size_t kept = 0;
    const uint32_t* tokens = corpus_.Tokens().data();
    // Offset of the word that extends each place's n-gram.
    const auto last = static_cast<uint32_t>(length - 1);
    // Reserving first means no rehash happens inside the loop, so prefetched slots stay those of
    // the table searched.
    children_.Reserve(places.size());
    nodes_.reserve(nodes_.size() + places.size());
    // The look-ups are random: each one's slot is asked for well ahead.
    constexpr size_t kAhead = 12;
    for (size_t i = 0; i < places.size(); ++i) {
      if (i + kAhead < places.size()) {
        const Place& a = places[i + kAhead];
        children_.Prefetch(a.node, tokens[a.start + last]);
      }
      Place& p = places[i];
      const uint32_t word = tokens[p.start + last];
      const uint32_t parent = p.node;
      const uint32_t child = children_.FindOrAdd(parent, word, [&] {
        Node n;
        n.parent = parent;
        n.word = word;
        n.length = static_cast<uint16_t>(length);
        nodes_.push_back(n);
        return static_cast<uint32_t>(nodes_.size() - 1);
      });
      Count(nodes_[child], p.caseNo);
      p.node = child;
    }
    // The frequencies are final only now.
    for (const Place& p : places)
      if (nodes_[p.node].freq >= minFreq_ && p.start + static_cast<size_t>(length) < p.end) places[kept++] = p;
    places.resize(kept);
  }

  const PhraseCorpus& corpus_;
  uint64_t minFreq_;
  std::vector<Node> nodes_;
  ChildIndex children_;
};

std::string PhraseText(const PhraseCorpus& corpus, const std::vector<uint32_t>& words) {
  // The words are joined with single spaces.
  std::string text;
  for (size_t k = 0; k < words.size(); ++k) {
    if (k) text += ' ';
    text += corpus.Word(words[k]);
  }
  return text;
}

}  // namespace phrase_counting

// ---- Segments ----

CharSet PhraseSegmentChars(std::string_view validChars, bool processNumeric) {
  CharSet chars;
  for (int c = 0; c < 256; ++c)
    if (cp1252::IsLetter(static_cast<unsigned char>(c))) chars.Add(static_cast<unsigned char>(c));
  chars.Add('\r');
  chars.Add('\n');
  chars.Add(' ');
  chars.AddChars(validChars);
  if (processNumeric) chars.AddRange('0', '9');
  return chars;
}

void CutPhraseSegments(std::string_view text, const CharSet& chars, const CharSet& wordCore,
                       std::vector<std::string>& segments) {
  segments.clear();
  std::string segment, words;
  auto keep = [&] {
    // Keeps only text of more than 2 characters that holds a space, so at least two words.
    if (words.size() > 2 && words.find(' ') != std::string::npos) segments.push_back(words);
    words.clear();
  };
  // The segment's pieces as the count cuts words: trimmed of their edge
  // apostrophes and hyphens; a piece that holds no word ("--") ends the
  // segment like a punctuation mark.
  auto close = [&] {
    for (size_t i = 0; i < segment.size();) {
      while (i < segment.size() && segment[i] == ' ') ++i;
      size_t start = i;
      while (i < segment.size() && segment[i] != ' ') ++i;
      size_t end = i;
      // Only spaces are left after the last piece.
      if (start == end) break;
      // TrimWordRun trims the piece's edges in place; a piece with no word left flushes the words
      // gathered so far and the scan goes on after it.
      if (!TrimWordRun(wordCore, segment.data(), start, end)) {
        keep();
        continue;
      }
      if (!words.empty()) words += ' ';
      words.append(segment, start, end - start);
    }
    keep();
    segment.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Any character outside the set ends the current segment.
    if (!chars.Contains(c)) {
      close();
      continue;
    }
    if (c == '\r') {
      // CR LF, a lone CR and a lone LF are each one line break.
      if (i + 1 < text.size() && text[i + 1] == '\n' && chars.Contains('\n')) ++i;
      segment += ' ';
    } else if (c == '\n') {
      segment += ' ';
    } else {
      segment += static_cast<char>(c);
    }
  }
  close();
}

void SplitSegmentWords(std::string_view segment, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  while (i < segment.size()) {
    while (i < segment.size() && segment[i] == ' ') ++i;
    const size_t start = i;
    while (i < segment.size() && segment[i] != ' ') ++i;
    if (i > start) words.push_back(segment.substr(start, i - start));
  }
}

int64_t SegmentPhraseOccurrences(int64_t w, int minWords, int maxWords) {
  int64_t n = 0;
  // For a segment of w words, each length c from minWords to min(w, maxWords) has w - c + 1
  // occurrences; w = 5, lengths 2 to 3 give 4 + 3 = 7, and minWords above w gives 0.
  for (int64_t c = minWords; c <= std::min<int64_t>(w, maxWords); ++c) n += w - c + 1;
  return n;
}

PhraseCountOptions PhraseCountOptionsFrom(const AnalysisOptions& options) {
  PhraseCountOptions o;
  o.MinFreqPhrase = options.MinFreqPhrase;
  o.MinWords = options.MinWords;
  o.MaxWords = options.MaxWords;
  o.ExclusionActive = options.ExclusionActive;
  o.RemoveEndWithStop = options.RemoveEndWithStop;
  return o;
}

// ---- The corpus ----

struct PhraseCorpus::Words {
  WordMap<phrase_counting::WordEntry> map;
};

PhraseCorpus::PhraseCorpus() : words_(std::make_unique<Words>()) {}
PhraseCorpus::~PhraseCorpus() = default;
PhraseCorpus::PhraseCorpus(PhraseCorpus&&) noexcept = default;
PhraseCorpus& PhraseCorpus::operator=(PhraseCorpus&&) noexcept = default;

uint32_t PhraseCorpus::WordNumber(std::string_view word) {
  const uint64_t h = HashWord(word);
  // The word is added when it is absent; its index in the map is its number.
  int i = words_->map.Find(word, h);
  if (i < 0) i = words_->map.Add(word, h);
  return static_cast<uint32_t>(i);
}

const std::string& PhraseCorpus::Word(uint32_t number) const {
  return words_->map[static_cast<int>(number)].word;
}

size_t PhraseCorpus::WordCount() const { return words_->map.size(); }

void PhraseCorpus::AddSegment(std::span<const uint32_t> words, uint32_t caseNo) {
  // Empty segments are not stored, so every stored segment has at least one token.
  if (words.empty()) return;
  tokens_.insert(tokens_.end(), words.begin(), words.end());
  // Each stored end is an offset into tokens_, counted over all segments.
  segmentEnd_.push_back(tokens_.size());
  segmentCase_.push_back(caseNo);
}

// ---- Counting ----

void SortPhrasesByText(std::vector<PhraseItem>& phrases, bool ascending) {
  std::vector<std::string> keys(phrases.size());
  // Each collation key is made once, not in every comparison.
  for (size_t i = 0; i < phrases.size(); ++i) AppendCollationKey(keys[i], phrases[i].Phrase);
  std::vector<size_t> order(phrases.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = keys[a].compare(keys[b]);
    // Equal keys fall back to byte order of the text, and stable_sort keeps fully equal phrases in
    // their order.
    const int d = c != 0 ? c : phrases[a].Phrase.compare(phrases[b].Phrase);
    return ascending ? d < 0 : d > 0;
  });
  std::vector<PhraseItem> sorted;
  sorted.reserve(phrases.size());
  // The items are moved into the sorted order.
  for (size_t i : order) sorted.push_back(std::move(phrases[i]));
  phrases = std::move(sorted);
}

std::vector<PhraseItem> CountAllPhrases(const PhraseCorpus& corpus, const PhraseCountOptions& options) {
  using namespace phrase_counting;
  const NgramTrie trie(corpus, options.MinFreqPhrase, options.MaxWords, nullptr);
  std::vector<PhraseItem> out;
  std::vector<uint32_t> words;
  for (uint32_t n = 0; n < trie.Size(); ++n) {
    const Node& node = trie.At(n);
    // The trie also holds single words and nodes below the minimum; both are skipped here.
    if (node.length < options.MinWords || node.freq < trie.MinFreq()) continue;
    trie.WordsOf(n, words);
    out.push_back(PhraseItem{PhraseText(corpus, words), static_cast<int64_t>(node.freq),
                             static_cast<int64_t>(node.cases), node.length});
  }
  return out;
}

PhraseCountResult CountPhrases(const PhraseCorpus& corpus, const PhraseCountOptions& options,
                               const std::function<bool(uint32_t)>& excluded, const PhraseCountProgress& progress) {
  using namespace phrase_counting;
  auto status = [&](const char* text) {
    if (progress.Status) progress.Status(text);
  };
  auto percent = [&](double p) {
    if (progress.Progress) progress.Progress(p);
  };
  status("Sorting");
  const NgramTrie trie(corpus, options.MinFreqPhrase, options.MaxWords, &progress);

  // The exclusion test of each word, once.
  std::vector<int8_t> wordExcluded;
  if (options.ExclusionActive) {
    // -1 marks a word not tested yet; the table exists only while exclusion is active, the only
    // case in which isExcluded is called.
    wordExcluded.assign(corpus.WordCount(), -1);
  }
  auto isExcluded = [&](uint32_t w) {
    int8_t& e = wordExcluded[w];
    // Without an exclusion function no word is excluded.
    if (e < 0) e = excluded && excluded(w) ? 1 : 0;
    return e == 1;
  };

  status("Creating phrase list");
  percent(0);
  // The listed nodes: long enough, frequent enough, not skipped by the
  // exclusion tests.
  std::vector<uint8_t> listed(trie.Size(), 0);
  std::vector<uint32_t> candidates;
  std::vector<uint32_t> words;
  status("Computing");
  const size_t total = trie.Size();
  for (uint32_t n = 0; n < total; ++n) {
    // The listing pass reports the first half of the progress.
    if (n % 65536 == 0) percent(50.0 * n / std::max<size_t>(total, 1));
    const Node& node = trie.At(n);
    if (node.length < options.MinWords || node.freq < trie.MinFreq()) continue;
    if (options.ExclusionActive) {
      trie.WordsOf(n, words);
      // A phrase is dropped when it starts with "-" or an excluded word, and, with
      // RemoveEndWithStop, when it ends with one.
      if (corpus.Word(words.front()) == "-" || isExcluded(words.front())) continue;
      if (options.RemoveEndWithStop && isExcluded(words.back())) continue;
    }
    listed[n] = 1;
    candidates.push_back(n);
  }

  // The shorter phrases held in a listed phrase at least as frequent.
  status("Removing shorter phrases");
  PhraseCountResult result;
  std::vector<uint8_t> removed(trie.Size(), 0);
  // Candidates follow node order, in which longer n-grams come after shorter ones, so this loop
  // takes longer phrases first.
  for (size_t k = candidates.size(); k-- > 0;) {
    if ((candidates.size() - k) % 4096 == 0)
      percent(50.0 + 50.0 * static_cast<double>(candidates.size() - k) / static_cast<double>(candidates.size()));
    // A stop request ends the removal: phrases not yet marked stay in the result, and
    // RemovalStopped is set.
    if (progress.StopRequested && progress.StopRequested()) {
      result.RemovalStopped = true;
      break;
    }
    const uint32_t q = candidates[k];
    const Node& outer = trie.At(q);
    // A phrase of MinWords words holds no shorter phrase of at least MinWords words.
    if (outer.length <= options.MinWords) continue;
    trie.WordsOf(q, words);
    const size_t length = words.size();
    for (size_t i = 0; i < length; ++i) {
      uint32_t node = words[i];
      for (size_t j = i + 1; j < length && node != kNone; ++j) {
        // Each sub-phrase is reached from its first word's node through Child; when a prefix never
        // reached the minimum it is absent and that start is left.
        node = trie.Child(node, words[j]);
        if (node == kNone) break;
        const size_t subLength = j - i + 1;
        // The phrase itself, reached from its first word, is not marked.
        if (subLength == length) break;
        // A listed sub-phrase of at least MinWords words that is no more frequent than the longer
        // phrase is removed.
        if (subLength >= static_cast<size_t>(options.MinWords) && listed[node] && trie.At(node).freq <= outer.freq)
          removed[node] = 1;
      }
    }
  }
  for (const uint32_t n : candidates) {
    if (removed[n]) continue;
    const Node& node = trie.At(n);
    trie.WordsOf(n, words);
    result.Phrases.push_back(PhraseItem{PhraseText(corpus, words), static_cast<int64_t>(node.freq),
                                        static_cast<int64_t>(node.cases), node.length});
  }
  // The kept phrases are sorted by text before they are returned.
  SortPhrasesByText(result.Phrases);
  percent(100);
  return result;
}

}  // namespace lexi
