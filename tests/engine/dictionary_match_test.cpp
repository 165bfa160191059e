// Matching against a compiled dictionary: patterns, the wildcard and phrase
// look-ups of FindWord, overlaps, the per-word cache, and the rules.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "engine/CompiledDictionary.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace dictmatch_test {

constexpr char S = '\xA0';

// The plain recursive reading of a pattern, for small cases only.
bool ReferenceMatch(std::string_view p, std::string_view t) {
  if (p.empty()) return t.empty();
  if (p[0] == '*') {
    for (size_t k = 0; k <= t.size(); ++k)
      if (ReferenceMatch(p.substr(1), t.substr(k))) return true;
    return false;
  }
  if (t.empty()) return false;
  if (p[0] != '?' && p[0] != t[0]) return false;
  return ReferenceMatch(p.substr(1), t.substr(1));
}

TEST(WildcardMatch, Cases) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"AB*", "AB", true},        {"A?C", "AC", false},      {"*ING", "SINGING", true},
      {"*ing", "SINGING", false}, {"ABC", "ABC", true},      {"ABC", "ABCD", false},
      {"A*C", "ABBBC", true},     {"A*C", "ABBBCD", false},  {"?", "", false},
      {"*", "", true},            {"", "", true},            {"", "A", false},
      {"*A*B", "XAYAB", true},    {"*A*B", "XAYBA", false},  {"**", "Q", true},
      {"?*?", "AB", true},        {"?*?", "A", false},       {"CAF\xC9", "CAF\xC9", true},
      {"CAF?", "CAF\xC9", true},  {"caf\xE9", "CAF\xC9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(WildcardMatch, AgreesWithTheRecursiveReadingOnRandomCases) {
  std::mt19937 rng(7);
  const std::string pchars = "AB*?", tchars = "AB";
  for (int n = 0; n < 20000; ++n) {
    std::string p, t;
    for (int k = static_cast<int>(rng() % 7); k > 0; --k) p += pchars[rng() % pchars.size()];
    for (int k = static_cast<int>(rng() % 9); k > 0; --k) t += tchars[rng() % tchars.size()];
    ASSERT_EQ(WildcardMatch(p, t), ReferenceMatch(p, t)) << p << " / " << t;
  }
}

// Many stars against a long token that does not match: the matcher must not
// try every split (that would never end here).
TEST(WildcardMatch, LongTokensWithManyStars) {
  const std::string text(20000, 'A');
  EXPECT_FALSE(WildcardMatch("*A*A*A*A*A*A*A*A*A*A*A*A*B", text));
  EXPECT_TRUE(WildcardMatch("*A*A*A*A*A*A*A*A*A*A*A*A*", text + "B"));
}

TEST(PhraseHead, TextBeforeTheFirstUnderscore) {
  EXPECT_EQ(GetPhraseHead("NEW_YORK_CITY"), "NEW");
  EXPECT_EQ(GetPhraseHead("NEW"), "");
  EXPECT_EQ(GetPhraseHead("_X"), "");
}

// ---------------------------------------------------------------------------

struct Entry {
  std::string text, key;
  double weight = 1;
};

// A dictionary of given inclusion entries, as the compile leaves it.
void Fill(CompiledDictionary& d, const std::vector<Entry>& entries) {
  d.InclusionList.Clear();
  d.InclusionList.SetSorted(false);
  for (const Entry& e : entries) {
    const int i = d.InclusionList.Add(e.text);
    d.InclusionList.SetValue(i, 1, e.weight);
    d.InclusionList.SetItemText(i, e.key);
  }
  d.InclusionList.SetSorted(true);
  d.PrepareInclusionMatchLists();
}

std::string Found(const CompiledDictionary& d, int idx) { return idx < 0 ? "-" : d.InclusionList.Strings(idx); }

TEST(IndexWildcardList, ReversesAfterLeadingWildcardsAndIndexesLetters) {
  TS_StringList list;
  for (const char* s : {"*ING", "?OT", "AB*", "ABC*", "B?D", "NEW_YORK"}) list.Add(s);
  std::array<int, 26> letters{};
  IndexWildcardList(list, &letters);
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"*ING", "?OT", "NEW_YORK", "B?D", "ABC*", "AB*"}));
  EXPECT_EQ(letters['A' - 'A'], 4);
  EXPECT_EQ(letters['B' - 'A'], 3);
  EXPECT_EQ(letters['N' - 'A'], 2);
  EXPECT_EQ(letters['C' - 'A'], 6);
}

TEST(FindWord, ExactThenLongestPatternOfTheLetter) {
  CompiledDictionary d;
  Fill(d, {{"AB*", "SHORT"}, {"ABC*", "LONG"}, {"ABCD", "EXACT"}, {"ZOO*", "Z"}});
  EXPECT_EQ(Found(d, d.FindInclusion("ABCE")), "ABC*");
  EXPECT_EQ(Found(d, d.FindInclusion("ABX")), "AB*");
  EXPECT_EQ(Found(d, d.FindInclusion("ABCD")), "ABCD");
  EXPECT_EQ(Found(d, d.FindInclusion("ZOOM")), "ZOO*");
  EXPECT_EQ(Found(d, d.FindInclusion("ZO")), "-");
  EXPECT_EQ(d.PhraseWordCount, 1);
}

// Patterns that begin with "?" or "*" are found whatever else the wildcard
// list holds (a digit-led or "'"-led entry sorts before them).
TEST(FindWord, LeadingWildcardPatternsAlwaysMatch) {
  for (const char* before : {"1ST_PLACE", "'TIS_ALL", "-X*"}) {
    CompiledDictionary d;
    Fill(d, {{"?OOL", "Q"}, {"*LESS", "STAR"}, {before, "B"}, {"COO*", "C"}, {"HOP*", "H"}, {"ZED*", "Z"}});
    EXPECT_EQ(Found(d, d.FindInclusion("POOL")), "?OOL") << before;
    EXPECT_EQ(Found(d, d.FindInclusion("HOPELESS")), "*LESS") << before;  // leading patterns come first
    EXPECT_EQ(Found(d, d.FindInclusion("COOK")), "COO*") << before;
    EXPECT_EQ(Found(d, d.FindInclusion("\xC9LESS")), "*LESS") << before;  // a word that is not A..Z
  }
}

// The first pattern of a side for a word, found by trying every pattern of
// the wildcard list in the matcher's order, none passed over.
std::string ReferenceFirstPattern(const MatchLists& side, const std::string& word) {
  for (const std::string& p : side.LeadingPatterns())
    if (ReferenceMatch(p, word)) return p;
  for (int i = 0; i < side.WildList.Count(); ++i) {
    const std::string& p = side.WildList.Strings(i);
    if (!p.empty() && p[0] != '*' && p[0] != '?' && p[0] == word[0] && ReferenceMatch(p, word)) return p;
  }
  return "-";
}

// Patterns are passed over by their bytes before the first wildcard: with
// prefixes shorter, as long as and longer than 8 bytes, and words shorter
// than them, the first pattern found is the one every pattern tried gives.
TEST(FindWord, PatternPrefixesPassOverOnlyPatternsThatCannotMatch) {
  std::mt19937 rng(11);
  const std::string letters = "AB\xC9";
  auto randomText = [&](size_t maxLength, bool wild) {
    std::string s;
    const size_t n = 1 + rng() % maxLength;
    for (size_t i = 0; i < n; ++i) {
      const unsigned r = rng() % 10;
      s += wild && i > 0 && r == 0 ? '*' : wild && i > 0 && r == 1 ? '?' : letters[rng() % letters.size()];
    }
    return s;
  };
  FastStringList main;
  main.SetDuplicates(Duplicates::Ignore);
  for (const char* fixed : {"AAAAAAAA*", "AAAAAAAAB*", "ABABABAB?A", "AB*", "*BAB", "?A\xC9", "BBBBBBBBBBBB"}) main.Add(fixed);
  for (int k = 0; k < 60; ++k) {
    // At least two bytes before the first wildcard, up to 11.
    std::string p = randomText(1, false) + randomText(10, false) + (k % 2 ? '*' : '?') + randomText(3, true);
    main.Add(p);
  }
  main.SetSorted(true);
  MatchLists side;
  side.Build(main, false);
  const std::vector<std::string> fixedWords = {"AAAAAAAA",  "AAAAAAAAB", "AAAAAAAABBB", "AAAAAAA",   "ABABABABBA",
                                               "ABABABABA", "ABABABA",   "BBBBBBBBBBBB", "BBBBBBBBBBB", "AB"};
  for (const std::string& word : fixedWords) {
    const std::string* p = side.FirstMatchingPattern(word);
    EXPECT_EQ(p ? *p : "-", ReferenceFirstPattern(side, word)) << word;
  }
  int found = 0;
  for (int k = 0; k < 4000; ++k) {
    const std::string word = randomText(14, false);
    const std::string* p = side.FirstMatchingPattern(word);
    const std::string expected = ReferenceFirstPattern(side, word);
    ASSERT_EQ(p ? *p : "-", expected) << word;
    found += p != nullptr;
  }
  EXPECT_EQ(side.FirstMatchingPattern(""), nullptr);
  EXPECT_GT(found, 100);  // the words reach patterns of every kind
  EXPECT_LT(found, 4000);
}

// The side's index of its main list gives what the list's IndexOf gives,
// the first of equal entries included, and stops answering for the list
// once the list has changed.
TEST(MatchLists, ExactIndexAgreesWithTheList) {
  CompiledDictionary d;
  Fill(d, {{"BETA", "B1"}, {"ALPHA", "A1"}, {"BETA", "B2"}, {"AB*", "P"}, {"ALPHA_BETA", "AB"}, {"BETA", "B3"}});
  const FastStringList& list = d.InclusionList;
  ASSERT_TRUE(d.Inclusion.Indexes(list));
  for (const char* w : {"ALPHA", "BETA", "AB*", "ALPHA_BETA", "GAMMA", "", "ALPH", "BETAS"})
    EXPECT_EQ(d.Inclusion.ExactIndex(w), list.IndexOf(w)) << w;
  EXPECT_FALSE(d.Inclusion.Indexes(d.ExclusionList));
  d.InclusionList.Add("GAMMA");
  EXPECT_FALSE(d.Inclusion.Indexes(list));
  EXPECT_EQ(Found(d, d.FindInclusion("GAMMA")), "GAMMA");

  // Edits that keep the entry count: the look-ups follow the list.
  struct Edit {
    const char* name;
    std::function<void(FastStringList&)> change;
    const char* word;
  } edits[] = {
      {"SetString", [](FastStringList& l) { l.SetString(l.IndexOf("ALPHA"), "GAMMA"); }, "GAMMA"},
      {"Exchange", [](FastStringList& l) { l.Exchange(l.IndexOf("ALPHA"), l.Count() - 1); }, "ALPHA"},
      {"Delete+Add",
       [](FastStringList& l) {
         l.Delete(l.IndexOf("ALPHA"));
         l.Add("GAMMA");
       },
       "GAMMA"},
      {"Assign",
       [](FastStringList& l) {
         FastStringList other;
         for (int i = 0; i < l.Count(); ++i) other.Add(i == 0 ? "GAMMA" : l.Strings(i));
         l = other;
       },
       "GAMMA"},
  };
  for (const Edit& e : edits) {
    Fill(d, {{"BETA", "B1"}, {"ALPHA", "A1"}, {"BETA", "B2"}, {"DELTA", "D"}});
    d.InclusionList.SetSorted(false);
    const int count = d.InclusionList.Count();
    e.change(d.InclusionList);
    ASSERT_EQ(d.InclusionList.Count(), count) << e.name;
    EXPECT_FALSE(d.Inclusion.Indexes(list)) << e.name;
    EXPECT_EQ(Found(d, d.FindInclusion(e.word)), e.word) << e.name;
  }
}

// FindWord in two halves leaves what FindWord leaves: the entry, the words
// taken, the overlaps and the matched words.
TEST(FindWord, LookUpThenTakeFoundAsFindWord) {
  struct Case {
    const char* text;
    const char* entry;
  } cases[] = {
      {"ice age now", "ICE_AGE"}, {"ice cream", "ICE"}, {"abacus", "AB*"}, {"ab", "AB*"},
      {"cold ice", "COLD"},       {"warm", "-"},        {"age", "-"},    {"ices melt", "ICE"},
  };
  struct Outcome {
    std::string entry;
    int words;
    std::vector<int> overlaps;
    std::vector<std::string> matched;
  };
  auto lookUp = [](const char* text, bool overlap, bool split) {
    CompiledDictionary d;
    Fill(d, {{"ICE", "I"}, {"ICE_AGE", "ERA"}, {"AB*", "P"}, {"COLD", "C1"}, {"COLD", "C2"}});
    d.Overlap = overlap;
    Tokenizer tok;
    tok.ComposeWordCharSet();
    tok.Options.UpperCaseWords = true;
    tok.Lemmas.On = true;  // the words upper-cased, their raw forms kept
    tok.Lemmas.Lemma = [](const std::string& w) { return w == "ices" ? std::string("ice") : w; };
    TextCursor cursor(std::string_view{text});
    std::string word;
    tok.GetNextWord(cursor, word);
    d.Words = &tok;
    d.PhraseText = cursor;
    int idx;
    if (split) {
      const MatchLists::CachedWord r =
          d.LookUpWord(d.InclusionList, word, d.Inclusion.HasWildcards, d.Inclusion.HasPhrases, d.Inclusion);
      idx = d.TakeFound(d.InclusionList, word, r, d.Inclusion.HasPhrases, d.Inclusion);
    } else {
      idx = d.FindInclusion(word);
    }
    return Outcome{Found(d, idx), d.PhraseWordCount, d.OverlapList, d.MatchedWords.Lines()};
  };
  for (const Case& c : cases) {
    for (bool overlap : {false, true}) {
      const Outcome whole = lookUp(c.text, overlap, false);
      const Outcome split = lookUp(c.text, overlap, true);
      EXPECT_EQ(whole.entry, c.entry) << c.text;
      EXPECT_EQ(split.entry, whole.entry) << c.text << " overlap " << overlap;
      EXPECT_EQ(split.words, whole.words) << c.text << " overlap " << overlap;
      EXPECT_EQ(split.overlaps, whole.overlaps) << c.text << " overlap " << overlap;
      EXPECT_EQ(split.matched, whole.matched) << c.text << " overlap " << overlap;
    }
  }
}

TEST(FindWord, OverlapsNameTheFurtherEntries) {
  CompiledDictionary d;
  Fill(d, {{"COLD", "WEATHER"}, {"COLD", "ILLNESS"}, {"COLD", "TEMPER"}, {"COLDER", "X"}});
  d.Overlap = true;
  const int idx = d.FindInclusion("COLD");
  ASSERT_GE(idx, 0);
  EXPECT_EQ(d.OverlapList, (std::vector<int>{idx + 1, idx + 2}));
  std::set<std::string> keys;
  for (int i : {idx, idx + 1, idx + 2}) keys.insert(d.InclusionList.GetItemText(i));
  EXPECT_EQ(keys.size(), 3u);
  d.OverlapList.clear();
  d.Overlap = false;
  d.FindInclusion("COLD");
  EXPECT_TRUE(d.OverlapList.empty());
}

// Looks up the first word of text the way the count does; returns the
// entry found and PhraseWordCount.
struct PhraseResult {
  std::string entry;
  int words;
};
PhraseResult LookUpFirstWord(CompiledDictionary& d, Tokenizer& tok, const std::string& text) {
  TextCursor cursor(text);
  std::string word;
  tok.GetNextWord(cursor, word);
  d.Words = &tok;
  d.PhraseText = cursor;
  const int idx = d.FindInclusion(word);
  return {Found(d, idx), d.PhraseWordCount};
}

TEST(FindWord, Phrases) {
  struct Case {
    const char* text;
    const char* entry;
    int words;
  } cases[] = {
      {"NEW YORK IS BIG", "NEW_YORK", 2},
      {"NEW JERSEY", "NEW", 1},             // the word's own entry
      {"NEW", "NEW", 1},                    // nothing to read ahead
      {"NEW, YORK", "NEW_YORK", 2},         // separators between the words
      {"NEW YORKERS", "NEW_YORK*", 2},      // a pattern part
      {"NEWS TODAY", "NEW?_TODAY", 2},      // a pattern in the first word
      {"OLD NEW YORK", "-", 1},
      {"GRAND OLD DUKE", "GRAND_*_DUKE", 3},
      {"GRAND DUKE", "GRAND", 1},
      {"SAN JOSE DEL MONTE", "SAN_JOSE", 2},  // the first phrase in order wins
  };
  CompiledDictionary d;
  Fill(d, {{"NEW", "N"},
           {"NEW_YORK", "CITY"},
           {"NEW_YORK*", "PEOPLE"},
           {"NEW?_TODAY", "MEDIA"},
           {"GRAND", "G"},
           {"GRAND_*_DUKE", "NOBLE"},
           {"SAN_JOSE", "CITY"},
           {"SAN_JOSE_DEL_MONTE", "CITY2"}});
  EXPECT_TRUE(d.InclusionPhraseHeads().Empty());  // a head holds a wildcard
  Tokenizer tok;
  tok.ComposeWordCharSet();
  for (const auto& c : cases) {
    PhraseResult r = LookUpFirstWord(d, tok, c.text);
    EXPECT_EQ(r.entry, c.entry) << c.text;
    EXPECT_EQ(r.words, c.words) << c.text;
  }
}

TEST(FindWord, PhraseLookAheadLemmatizesAndKeepsTheTokenizerState) {
  CompiledDictionary d;
  Fill(d, {{"NEW_YORK", "CITY"}, {"RED_APPLE", "FRUIT"}});
  Tokenizer tok;
  tok.ComposeWordCharSet();
  tok.Options.UpperCaseWords = true;
  tok.Lemmas.On = true;
  tok.Lemmas.Lemma = [](const std::string& w) { return w == "apples" ? std::string("apple") : w; };

  PhraseResult r = LookUpFirstWord(d, tok, "red [apples] are");
  EXPECT_EQ(r.entry, "RED_APPLE");
  EXPECT_EQ(r.words, 2);
  EXPECT_FALSE(tok.InsideBrackets);  // the read-ahead passed "[" but the state is kept
  EXPECT_GE(d.MatchedWords.IndexOf("RED_APPLE"), 0);
  EXPECT_GE(d.MatchedWords.IndexOf("red_apples"), 0);

  // The look-ahead does not consume: the count reads the next word itself.
  TextCursor cursor(std::string_view("NEW YORK"));
  std::string w;
  tok.Lemmas.On = false;
  tok.GetNextWord(cursor, w);
  d.PhraseText = cursor;
  d.FindInclusion(w);
  EXPECT_EQ(d.PhraseWordCount, 2);
  tok.GetNextWord(cursor, w);
  EXPECT_EQ(w, "YORK");
}

// Lemmas the reader already knows serve the look-ahead; words it does not
// know are lemmatized as before. Several candidates of one head share the
// words read ahead, each word lemmatized once.
TEST(FindWord, PhraseLookAheadTakesKnownLemmas) {
  struct Known : KnownLemmas {
    std::map<std::string, std::string> lemmas;
    mutable int asked = 0;
    bool FindLemma(std::string_view raw, std::string& lemma) const override {
      ++asked;
      const auto it = lemmas.find(std::string(raw));
      if (it == lemmas.end()) return false;
      lemma = it->second;
      return true;
    }
  };
  struct Case {
    const char* text;
    const char* entry;
    int words;
    int lemmatized;  // words the lemma function was asked for (BUS, read as the token, too)
  } cases[] = {
      {"BUS STOPPED HERE", "BUS_STOP_HERE", 3, 2},  // STOPPED known, HERE not
      {"BUS STOPS HERE", "BUS_STOP_HERE", 3, 3},    // neither known: both lemmatized
      {"BUS WENT", "BUS", 1, 1},                    // known, but no phrase goes on with GO
      {"BUS STOPPED", "BUS", 1, 1},                 // the phrase lacks its third word
  };
  CompiledDictionary d;
  Fill(d, {{"BUS", "B"}, {"BUS_STOP_HERE", "PLACE"}, {"BUS_HALT", "STOP"}});
  Known known;
  known.lemmas = {{"STOPPED", "STOP"}, {"WENT", "GO"}};
  d.ReadAheadLemmas = &known;
  for (const auto& c : cases) {
    Tokenizer tok;
    tok.ComposeWordCharSet();
    tok.Lemmas.On = true;
    int calls = 0;
    tok.Lemmas.Lemma = [&calls](const std::string& w) {
      ++calls;
      return w == "STOPS" ? std::string("STOP") : w;
    };
    known.asked = 0;
    const PhraseResult r = LookUpFirstWord(d, tok, c.text);
    EXPECT_EQ(r.entry, c.entry) << c.text;
    EXPECT_EQ(r.words, c.words) << c.text;
    EXPECT_EQ(calls, c.lemmatized) << c.text;
    EXPECT_LE(known.asked, 2) << c.text;  // each word read ahead once for both candidates
  }
  // Without lemmatization the reader's lemmas are not asked for.
  Tokenizer plain;
  plain.ComposeWordCharSet();
  known.asked = 0;
  EXPECT_EQ(LookUpFirstWord(d, plain, "BUS STOPPED").entry, "BUS");
  EXPECT_EQ(known.asked, 0);
  // The reader's lemmas belong to the dictionary it attached them to: a
  // copy (another reader's) does not ask them, and the dictionary a copy
  // is assigned to keeps them.
  Tokenizer tok;
  tok.ComposeWordCharSet();
  tok.Lemmas.On = true;
  tok.Lemmas.Lemma = [](const std::string& w) { return w; };
  CompiledDictionary copied(d);
  CompiledDictionary assigned;
  assigned = d;
  for (CompiledDictionary* other : {&copied, &assigned}) {
    other->PrepareInclusionMatchLists();
    known.asked = 0;
    EXPECT_EQ(LookUpFirstWord(*other, tok, "BUS STOPPED HERE").entry, "BUS");
    EXPECT_EQ(known.asked, 0);
  }
  d = copied;
  d.PrepareInclusionMatchLists();
  EXPECT_EQ(LookUpFirstWord(d, tok, "BUS STOPPED HERE").entry, "BUS_STOP_HERE");
  EXPECT_GT(known.asked, 0);
}

TEST(FindWord, ExclusionPhrasesAndWildcards) {
  CompiledDictionary d;
  for (const char* s : {"OF_THE", "*LY", "AND"}) d.ExclusionList.Add(s);
  d.PrepareExclusionMatchLists();
  EXPECT_TRUE(d.ExclusionHasPhrases());
  EXPECT_TRUE(d.ExclusionHasWildcards());
  Tokenizer tok;
  tok.ComposeWordCharSet();
  d.Words = &tok;
  TextCursor cursor(std::string_view("OF THE DAY"));
  std::string w;
  tok.GetNextWord(cursor, w);
  d.PhraseText = cursor;
  EXPECT_GE(d.FindExclusion(w), 0);
  EXPECT_EQ(d.PhraseWordCount, 2);
  d.PhraseText = TextCursor();
  EXPECT_GE(d.FindExclusion("QUICKLY"), 0);
  EXPECT_EQ(d.FindExclusion("OF"), -1);
}

// The case filter looks up its own list with the inclusion match lists: a
// pattern or phrase counts only when it is in that list.
TEST(FindWord, OtherListWithTheInclusionMatchLists) {
  CompiledDictionary d;
  Fill(d, {{"CAT*", "ANIMAL"}, {"DOG*", "ANIMAL"}, {"RED", "COLOUR"}});
  FastStringList l1;
  l1.SetSorted(true);
  l1.Add("CAT*");
  l1.Add("ANIMAL");
  EXPECT_GE(d.FindWord(l1, "CATS", true, false, d.Inclusion), 0);
  EXPECT_EQ(d.FindWord(l1, "DOGS", true, false, d.Inclusion), -1);
  EXPECT_GE(d.FindWord(l1, "ANIMAL", true, false, d.Inclusion), 0);
}

// The per-word cache gives exactly the uncached results.
TEST(FindWord, CachedLookUpsEqualUncached) {
  std::vector<Entry> entries;
  const char* words[] = {"ALPHA", "BETA", "GAMMA", "DELTA", "ALP*", "BE?A", "*MMA", "ALPHA_BETA", "GAM*_DELTA",
                         "ALPHA",  "DELTA_*"};
  int n = 0;
  for (const char* w : words) entries.push_back({w, "K" + std::to_string(n++ % 3)});
  CompiledDictionary cached, plain;
  Fill(cached, entries);
  Fill(plain, entries);
  cached.Overlap = plain.Overlap = true;
  plain.Inclusion.CacheEnabled = false;
  const char* vocab[] = {"ALPHA", "ALPS", "BETA", "BEDA", "GAMMA", "COMMA", "DELTA", "OMEGA", "ALP"};
  std::mt19937 rng(3);
  std::string text;
  for (int k = 0; k < 3000; ++k) text += std::string(vocab[rng() % 9]) + (k % 7 ? " " : ". ");
  Tokenizer t1, t2;
  t1.ComposeWordCharSet();
  t2.ComposeWordCharSet();
  cached.Words = &t1;
  plain.Words = &t2;
  TextCursor c1(text), c2(text);
  std::string w1, w2;
  for (;;) {
    t1.GetNextWord(c1, w1);
    t2.GetNextWord(c2, w2);
    if (c1.Empty() && w1.empty()) break;
    cached.PhraseText = c1;
    plain.PhraseText = c2;
    ASSERT_EQ(cached.FindInclusion(w1), plain.FindInclusion(w2));
    ASSERT_EQ(cached.PhraseWordCount, plain.PhraseWordCount);
    ASSERT_EQ(cached.OverlapList, plain.OverlapList);
  }
  EXPECT_LE(cached.Inclusion.CachedWords(), 9u);
  EXPECT_EQ(cached.MatchedWords.Lines(), plain.MatchedWords.Lines());
}

TEST(LemmaCache, AsksOncePerDistinctWord) {
  int calls = 0;
  LemmaCache cache([&calls](const std::string& w) {
    ++calls;
    return w.size() > 1 && w.back() == 'S' ? w.substr(0, w.size() - 1) : w;
  });
  Tokenizer tok;
  tok.ComposeWordCharSet();
  tok.Lemmas.On = true;
  tok.Lemmas.Lemma = cache.Function();
  const std::string text = "DOGS CATS DOGS DOG CATS DOGS";
  TextCursor cursor(text);
  std::vector<std::string> words;
  for (std::string w; tok.GetNextWord(cursor, w), !w.empty();) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"DOG", "CAT", "DOG", "DOG", "CAT", "DOG"}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cache.size(), 3u);
}

// Enough words to grow the table several times: every lemma stays with its
// word, and each word is asked for once.
TEST(LemmaCache, KeepsEachWordsLemmaAsItGrows) {
  int calls = 0;
  LemmaCache cache([&calls](const std::string& w) {
    ++calls;
    if (w == "THROW") throw std::runtime_error("no lemma");
    return "L" + w;
  });
  const int n = 5000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < n; ++i) {
      const std::string w = "W" + std::to_string(i * 7919 % n);
      ASSERT_EQ(cache.Get(w), "L" + w);
    }
  }
  EXPECT_EQ(calls, n);
  EXPECT_THROW(cache.Get("THROW"), std::runtime_error);
  EXPECT_THROW(cache.Get("THROW"), std::runtime_error);  // a failure is not kept
  EXPECT_EQ(cache.size(), static_cast<size_t>(n));
  EXPECT_EQ(cache.Get(""), "L");
  cache.Clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.Get("W1"), "LW1");
  EXPECT_EQ(calls, n + 4);
}

// ---------------------------------------------------------------------------
// Rules

TEST(ParseRule, LinesOfTheRuleEditor) {
  CompiledDictionary d;
  test::ScriptedUiServices ui;
  d.ParseRule(std::string("@R1 [COLD") + S + "NEAR" + S + "#WEATHER" + S + "/S" + S + "5] (1)");
  d.ParseRule(std::string("@R2 [#A") + S + "AND" + S + "#B" + S + "&" + S + "#A" + S + "NOT BEFORE" + S + "#C" + S +
              "/P" + S + "4]");
  d.ParseRule(std::string("@R3  [X") + S + "OR" + S + "Y" + S + "/D]");
  d.ParseRule(std::string("@R4 [X") + S + "AND" + S + "Y" + S + "|" + S + "X" + S + "NOT AFTER" + S + "Z" + S + "/C]");
  ASSERT_EQ(d.RuleList.size(), 4u);
  const RuleInfo& r1 = d.RuleList[0];
  EXPECT_EQ(r1.Name, "@R1");
  EXPECT_EQ(r1.Term1, "COLD");
  EXPECT_EQ(r1.Op1, OpNear);
  EXPECT_EQ(r1.Term2, "#WEATHER");
  EXPECT_EQ(r1.Connector, 0);
  EXPECT_EQ(r1.Scope, 3);
  EXPECT_EQ(r1.Distance, 5);
  const RuleInfo& r2 = d.RuleList[1];
  EXPECT_EQ(r2.Connector, 1);
  EXPECT_EQ(r2.Op2, OpNotBefore);
  EXPECT_EQ(r2.Term3, "#C");
  EXPECT_EQ(r2.Scope, 2);
  EXPECT_EQ(r2.Distance, 4);
  EXPECT_EQ(d.RuleList[2].Name, "@R3 ");  // an edited rule keeps its second space
  EXPECT_EQ(d.RuleList[2].Op1, OpOr);
  EXPECT_EQ(d.RuleList[2].Scope, 1);
  EXPECT_EQ(d.RuleList[2].Distance, 0);
  EXPECT_EQ(d.RuleList[3].Connector, 2);
  EXPECT_EQ(d.RuleList[3].Op2, OpNotAfter);
  EXPECT_EQ(d.RuleList[3].Scope, 0);
}

TEST(ParseRule, UnknownOperatorGivesCodeZeroAndAMessage) {
  CompiledDictionary d;
  test::ScriptedUiServices ui;
  AnalysisOptions options;
  options.SubstitutionActive = false;
  options.ExclusionActive = false;
  Tokenizer tok;
  FastStringList keywords;
  d.CompileDictionaries(options, {}, {}, tok, keywords, ui);  // attaches ui
  d.ParseRule(std::string("@R [A") + S + "NEXT" + S + "B" + S + "/C]");
  ASSERT_EQ(d.RuleList.size(), 1u);
  EXPECT_EQ(d.RuleList[0].Op1, 0);
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"info: 0"}));
  int fired = 0;
  EvaluateRules(d.RuleList, {{"A", 1, 1, 1, 1}, {"B", 1, 1, 1, 2}}, [&](size_t) { ++fired; });
  EXPECT_EQ(fired, 0);
}

// #A OP #B, scope sentence, distance 3; the anchor A at word 10 of sentence
// 1, and B placed as each column says.
TEST(ApplyRules, OperatorTruthTable) {
  enum Where { None, EarlierNear, LaterNear, LaterFar, OtherSentence };
  auto rows = [](Where w) {
    std::vector<TermRow> r{{"#A", 1, 1, 1, 10}};
    switch (w) {
      case None: break;
      case EarlierNear: r.push_back({"#B", 1, 1, 1, 8}); break;
      case LaterNear: r.push_back({"#B", 1, 1, 1, 12}); break;
      case LaterFar: r.push_back({"#B", 1, 1, 1, 20}); break;
      case OtherSentence: r.push_back({"#B", 1, 1, 2, 12}); break;
    }
    return r;
  };
  struct Row {
    const char* op;
    int fires[5];  // None, EarlierNear, LaterNear, LaterFar, OtherSentence
  } table[] = {
      {"AND", {0, 1, 1, 1, 0}},        {"OR", {1, 2, 2, 2, 2}},
      {"NEAR", {0, 1, 1, 0, 0}},       {"BEFORE", {0, 0, 1, 0, 0}},
      {"AFTER", {0, 1, 0, 0, 0}},      {"NOT", {1, 0, 0, 0, 1}},
      {"NOT NEAR", {1, 0, 0, 1, 1}},   {"NOT BEFORE", {1, 1, 0, 1, 1}},
      {"NOT AFTER", {1, 0, 1, 1, 1}},
  };
  for (const Row& row : table) {
    const RuleInfo rule = ParseRuleLine(std::string("@R [#A") + S + row.op + S + "#B" + S + "/S" + S + "3] (1)");
    for (int w = None; w <= OtherSentence; ++w) {
      int fired = 0;
      EvaluateRules({rule}, rows(static_cast<Where>(w)), [&](size_t) { ++fired; });
      EXPECT_EQ(fired, row.fires[w]) << row.op << " column " << w;
    }
  }
}

TEST(ApplyRules, ScopesConnectorsAndAnchors) {
  auto count = [](const std::string& line, const std::vector<TermRow>& rows) {
    int fired = 0;
    EvaluateRules({ParseRuleLine(line)}, rows, [&](size_t) { ++fired; });
    return fired;
  };
  const std::string s(1, S);
  // Once per A occurrence that has a B within 3 words in its sentence.
  std::vector<TermRow> text{{"#A", 1, 1, 1, 1}, {"#B", 1, 1, 1, 3}, {"#A", 1, 1, 1, 5},
                            {"#A", 1, 2, 2, 9}, {"#B", 1, 3, 3, 12}, {"#A", 2, 4, 4, 13}};
  EXPECT_EQ(count("@R [#A" + s + "NEAR" + s + "#B" + s + "/S" + s + "3] (1)", text), 2);
  EXPECT_EQ(count("@R [#A" + s + "NEAR" + s + "#B" + s + "/C" + s + "3] (1)", text), 4);
  EXPECT_EQ(count("@R [#A" + s + "AND" + s + "#B" + s + "/D] (1)", text), 3);
  EXPECT_EQ(count("@R [#A" + s + "AND" + s + "#B" + s + "/P] (1)", text), 2);
  // A term against itself needs another row.
  EXPECT_EQ(count("@R [#A" + s + "NEAR" + s + "#A" + s + "/C" + s + "4] (1)", text), 4);
  EXPECT_EQ(count("@R [#A" + s + "NEAR" + s + "#A" + s + "/C" + s + "3] (1)", text), 0);
  EXPECT_EQ(count("@R [#A" + s + "NEAR" + s + "#A" + s + "/C" + s + "1] (1)", text), 0);
  // "&": both parts; "|": either.
  std::vector<TermRow> abc{{"#A", 1, 1, 1, 5}, {"#B", 1, 1, 1, 6}, {"#C", 1, 1, 1, 2}};
  const std::string both = "@R [#A" + s + "AND" + s + "#B" + s + "&" + s + "#A" + s;
  const std::string either = "@R [#A" + s + "AND" + s + "#B" + s + "|" + s + "#A" + s;
  EXPECT_EQ(count(both + "NOT AFTER" + s + "#C" + s + "/C" + s + "5] (1)", abc), 0);
  EXPECT_EQ(count(both + "NOT BEFORE" + s + "#C" + s + "/C" + s + "5] (1)", abc), 1);
  EXPECT_EQ(count(either + "NOT AFTER" + s + "#C" + s + "/C" + s + "5] (1)", abc), 1);
  EXPECT_EQ(count("@R [#A" + s + "NOT" + s + "#B" + s + "|" + s + "#A" + s + "NOT AFTER" + s + "#C" + s + "/C" + s +
                      "5] (1)",
                  abc),
            0);
  EXPECT_EQ(count(both + "OR" + s + "#C" + s + "/C] (1)", abc), 1);
}

TEST(ApplyRules, FiringCountsTheRulesEntry) {
  CompiledDictionary d;
  Fill(d, {{"@NEARBY", "@NEARBY", 2.5}, {"DOG", "ANIMAL"}});
  d.ParseRule(std::string("@nearby [#A") + S + "NEAR" + S + "#B" + S + "/C" + S + "2] (2,5)");
  std::vector<int> counted;
  const int64_t fired = d.ApplyRulesToCase({{"#A", 1, 1, 1, 1}, {"#B", 1, 1, 1, 2}, {"#A", 1, 1, 1, 3}},
                                           [&](int idx) { counted.push_back(idx); });
  EXPECT_EQ(fired, 2);
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(d.InclusionList.Strings(counted[0]), "@NEARBY");
  EXPECT_EQ(d.InclusionList.GetValue(counted[0], 1), 2.5);
}

}  // namespace dictmatch_test
}  // namespace lexi
