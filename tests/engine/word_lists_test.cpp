#include "engine/WordLists.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <type_traits>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace word_lists_test {

using Texts = std::vector<std::string>;

template <class L>
void AddWithValue(L& list, const std::string& text, int slot, double value) {
  int i = list.Add(text);
  list.SetValue(i, slot, value);
}

template <class L>
class BothLists : public ::testing::Test {};
using ListTypes = ::testing::Types<FastStringList, TS_StringList>;
TYPED_TEST_SUITE(BothLists, ListTypes);

TYPED_TEST(BothLists, AddCountKeepsFrequencyCasesLastCaseAndFirstAppearance) {
  TypeParam list;
  list.AddCount("x", 5, 1);
  list.AddCount("x", 5, 1);
  int i = list.AddCount("x", 6, 2);
  EXPECT_EQ(list.GetValue(i, 1), 4);
  EXPECT_EQ(list.GetValue(i, 2), 2);
  EXPECT_EQ(list.GetValue(i, 3), 6);
  EXPECT_EQ(list.GetValue(i, 4), 1);
  EXPECT_EQ(list.GetValue(list.AddCount("y", 6, 1), 4), 2);

  // Case 0 is a new case for AddCount every time, never for AddCountAt
  // while slot 3 is 0.
  TypeParam zero;
  zero.AddCount("z", 0, 1);
  int z = zero.AddCount("z", 0, 1);
  EXPECT_EQ(zero.GetValue(z, 2), 2);
  zero.SetValue(z, 3, 0);
  zero.AddCountAt(z, 0, 1);
  EXPECT_EQ(zero.GetValue(z, 2), 2);
  EXPECT_EQ(zero.GetValue(z, 1), 3);
  zero.AddCountAt(z, 7, 1);
  EXPECT_EQ(zero.GetValue(z, 2), 3);

  // First appearance: 0-based by AppendWithValue, 1-based by AddCount.
  TypeParam a, b;
  a.AppendWithValue("w", 3, 2.5);
  b.AddCount("w", 3, 2.5);
  EXPECT_EQ(a.GetValue(0, 4), 0);
  EXPECT_EQ(b.GetValue(0, 4), 1);
  EXPECT_EQ(a.GetValue(0, 1), 2.5);
  EXPECT_EQ(a.GetValue(0, 2), 1);
  EXPECT_EQ(a.GetValue(0, 3), 3);
  a.AppendWithValue("w", 4, 1);  // no look-up: a second item
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetValue(1, 4), 1);
}

TYPED_TEST(BothLists, SlotsAndAttachedTexts) {
  TypeParam list;
  list.Add("a");
  EXPECT_EQ(list.GetValue(-1, 1), 0);
  EXPECT_EQ(list.GetValue(0, 6), 0);  // no record yet
  EXPECT_THROW(list.GetValue(1, 1), ListError);
  EXPECT_THROW(list.SetValue(0, 7, 1), ListError);
  EXPECT_EQ(list.GetItemText(-1), "");

  list.SetItemText(0, "\\POSITIVE");
  list.SetItemText(0, "\\NEGATIVE");  // an existing text is kept
  EXPECT_EQ(list.GetItemText(0), "\\POSITIVE");
  // One item may carry both records (an inclusion entry: key and weight).
  list.SetValue(0, 1, 2.5);
  EXPECT_EQ(list.GetItemText(0), "\\POSITIVE");
  EXPECT_EQ(list.GetValue(0, 1), 2.5);

  list.Add("b");
  list.SetItemText(1, "\\NEGATIVE");
  EXPECT_EQ(list.IndexOfItemText("\\NEGATIVE"), 1);
  EXPECT_EQ(list.IndexOfItemText("\\negative"), -1);
  EXPECT_EQ(list.IndexOfItemText("b"), -1);

  // Records move with their items.
  list.ExchangeItems(0, 1);
  EXPECT_EQ(list.Strings(0), "b");
  EXPECT_EQ(list.GetItemText(0), "\\NEGATIVE");
  EXPECT_EQ(list.GetValue(1, 1), 2.5);

  list.ClearStats();
  EXPECT_EQ(list.Count(), 0);
}

TYPED_TEST(BothLists, ValueSortsRoundTieByTextOrEndingAndSetSortKey) {
  TypeParam list;
  AddWithValue(list, "b", 1, 3.4);
  AddWithValue(list, "c", 1, 3.6);
  AddWithValue(list, "a", 1, 3);
  list.SetItemText(0, "key of b");
  list.SortByValue(1, false);
  EXPECT_EQ(list.Lines(), (Texts{"c", "a", "b"}));
  EXPECT_EQ(list.SortKey, 10);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.GetItemText(2), "key of b");
  EXPECT_EQ(list.GetValue(2, 1), 3.4);
  list.SortByValue(1, true);
  EXPECT_EQ(list.Lines(), (Texts{"a", "b", "c"}));
  EXPECT_EQ(list.SortKey, 11);

  // Halves go to the even neighbour: 2.5 -> 2 ties with 2, 3.5 -> 4.
  TypeParam half;
  AddWithValue(half, "y", 2, 2.5);
  AddWithValue(half, "x", 2, 3.5);
  AddWithValue(half, "z", 2, 2);
  AddWithValue(half, "w", 2, 4);
  half.SortByValue(2, true);
  EXPECT_EQ(half.Lines(), (Texts{"y", "z", "w", "x"}));

  for (bool ascending : {true, false}) {
    TypeParam endings;
    for (const char* w : {"sing", "walking", "going"}) AddWithValue(endings, w, 1, 7);
    endings.SortByValueThenEnding(1, ascending);
    EXPECT_EQ(endings.Lines(), (Texts{"walking", "going", "sing"}));
    EXPECT_EQ(endings.SortKey, ascending ? 11 : 10);
  }
}

TYPED_TEST(BothLists, ValueSortsHaveNoRangeLimitAndKeepWholeTexts) {
  TypeParam list;
  const std::string longText(300, 'q');
  const std::vector<std::pair<std::string, double>> items = {
      {"five", 5}, {"big", 250000}, {"huge", 3.0e9}, {"neg", -200000}, {longText, 100001}, {"edge", 99999}};
  for (const auto& [t, v] : items) AddWithValue(list, t, 3, v);
  list.SortByValue(3, false);
  EXPECT_EQ(list.Lines(), (Texts{"huge", "big", longText, "edge", "five", "neg"}));
  list.SortByValueThenEnding(3, true);
  EXPECT_EQ(list.Lines(), (Texts{"neg", "five", "edge", longText, "big", "huge"}));
  EXPECT_EQ(list.Strings(3).size(), 300u);
  EXPECT_EQ(list.IndexOf(longText), 3);
}

TYPED_TEST(BothLists, SortedFindsFirstOfDuplicatesAndHonoursDuplicatesMode) {
  TypeParam list;
  list.SetDuplicates(Duplicates::Accept);
  list.SetSorted(true);
  for (const char* t : {"m", "d", "m", "x", "m"}) list.Add(t);
  EXPECT_EQ(list.Lines(), (Texts{"d", "m", "m", "m", "x"}));
  int index = -1;
  EXPECT_TRUE(list.Find("m", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("n", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list.IndexOf("x"), 4);
  EXPECT_EQ(list.IndexOf("y"), -1);

  TypeParam ignore;
  ignore.SetSorted(true);
  EXPECT_EQ(ignore.Add("k"), 0);
  EXPECT_EQ(ignore.Add("a"), 0);
  EXPECT_EQ(ignore.Add("k"), 1);
  EXPECT_EQ(ignore.Count(), 2);
  EXPECT_THROW(ignore.Insert(0, "z"), ListError);
  EXPECT_THROW(ignore.SetString(0, "z"), ListError);

  TypeParam error;
  error.SetDuplicates(Duplicates::Error);
  error.SetSorted(true);
  error.Add("k");
  EXPECT_THROW(error.Add("k"), ListError);
  EXPECT_EQ(error.Count(), 1);

  // InitStatRecords adds a recorded copy of each item, except to a sorted
  // list that ignores duplicates.
  TypeParam plain;
  plain.Add("p");
  plain.Add("q");
  plain.InitStatRecords();
  EXPECT_EQ(plain.Lines(), (Texts{"p", "q", "p", "q"}));
  EXPECT_TRUE(plain.Stats(2).has_value());
  EXPECT_FALSE(plain.Stats(0).has_value());
  ignore.InitStatRecords();
  EXPECT_EQ(ignore.Count(), 2);
}

// Equal items keep the order the list quicksort (middle pivot, exchange)
// leaves them in; the overlaps of a dictionary depend on it. Worked by
// hand: pivot "b" exchanges with the last "a", then the two "a" exchange.
TYPED_TEST(BothLists, SortLeavesEqualItemsInQuicksortOrder) {
  TypeParam list;
  list.SetDuplicates(Duplicates::Accept);
  AddWithValue(list, "a", 1, 1);
  AddWithValue(list, "b", 1, 2);
  AddWithValue(list, "a", 1, 3);
  list.SortKey = 99;
  list.SetSorted(true);
  EXPECT_EQ(list.SortKey, 0);
  EXPECT_EQ(list.Lines(), (Texts{"a", "a", "b"}));
  EXPECT_EQ(list.GetValue(0, 1), 3);
  EXPECT_EQ(list.GetValue(1, 1), 1);
  EXPECT_EQ(list.GetValue(2, 1), 2);
}

// Counting (hash index, one sort at the end) must give the very list that
// adding one item at a time to the sorted list gives.
TYPED_TEST(BothLists, CountingGivesTheListOfSortedInsertion) {
  std::mt19937 rng(7);
  std::vector<std::string> vocabulary;
  const char* pieces[] = {"a", "B", "\xE9", "_", "-", "z", "E", "\xC9", "0"};
  for (int k = 0; k < 300; ++k) {
    std::string w;
    int len = 1 + static_cast<int>(rng() % 5);
    for (int c = 0; c < len; ++c) w += pieces[rng() % 9];
    vocabulary.push_back(w);
  }
  // Before counting the lists hold two items, or many (in order: the
  // added items are merged into them).
  for (const auto& [mode, before] : {std::pair{Duplicates::Ignore, 0}, std::pair{Duplicates::Accept, 0},
                                     std::pair{Duplicates::Ignore, 120}, std::pair{Duplicates::Accept, 120}}) {
    TypeParam slow, fast;
    for (auto* l : {&slow, &fast}) {
      l->SetDuplicates(mode);
      l->SetSorted(true);
      l->AddCount("pre", 1, 1);
      l->AddCount("pre", 1, 1);  // present before counting
      for (int k = 0; k < before; ++k) l->AddCount(vocabulary[static_cast<size_t>(k * 7 % 300)], 0, 1);
    }
    fast.BeginCounting();
    for (int k = 0; k < 2000; ++k) {
      const std::string& w = vocabulary[rng() % vocabulary.size()];
      int64_t caseNo = k / 50;
      // With duplicates accepted only appends are compared: a look-up
      // while counting names the first item added, not the first in order.
      if (k % 3 == 0 || mode == Duplicates::Accept) {
        slow.AppendWithValue(w, caseNo, k);
        fast.AppendWithValue(w, caseNo, k);
      } else {
        int s = slow.IndexOf(w), f = fast.IndexOf(w);
        ASSERT_EQ(s < 0, f < 0);
        if (s < 0) {
          slow.AppendWithValue(w, caseNo, 1);
          fast.AppendWithValue(w, caseNo, 1);
        } else {
          slow.AddCountAt(s, caseNo, 1);
          fast.AddCountAt(f, caseNo, 1);
          ASSERT_EQ(fast.Strings(f), w);
        }
      }
    }
    fast.EndCounting();
    ASSERT_EQ(fast.Lines(), slow.Lines());
    for (int i = 0; i < slow.Count(); ++i)
      for (int s = 1; s <= 4; ++s) ASSERT_EQ(fast.GetValue(i, s), slow.GetValue(i, s)) << i << " slot " << s;
  }
}

// Counting ends without moving anything when the added items came in
// order; an added item equal to one there before still goes in front of
// it, and an item out of order anywhere still sorts the whole list. Each
// case gives the list that adding one by one to a sorted list gives.
TYPED_TEST(BothLists, CountingItemsAddedInOrderGivesTheListOfSortedInsertion) {
  struct Case {
    Texts before, added;
  };
  const Case cases[] = {
      {{}, {"a", "b", "c"}},
      {{"a", "b"}, {"c", "d"}},
      {{"a", "c"}, {"c", "d"}},         // equal to an item there before
      {{"b"}, {"a", "c"}},              // in order, but before the old item
      {{}, {"a", "c", "b"}},            // out of order at the end
      {{}, {"b", "b", "c"}},            // equal added items
      {{"a_x", "b"}, {"b_y", "c"}},     // phrases
  };
  for (const Duplicates mode : {Duplicates::Ignore, Duplicates::Accept}) {
    for (const Case& c : cases) {
      TypeParam slow, fast;
      for (auto* l : {&slow, &fast}) {
        l->SetDuplicates(mode);
        l->SetSorted(true);
        for (const std::string& t : c.before) l->AppendWithValue(t, 1, 1);
      }
      fast.BeginCounting();
      for (size_t k = 0; k < c.added.size(); ++k) {
        const auto value = static_cast<double>(10 + k);
        slow.AppendWithValue(c.added[k], 2, value);
        fast.AppendWithValue(c.added[k], 2, value);
      }
      fast.EndCounting();
      ASSERT_EQ(fast.Lines(), slow.Lines()) << ::testing::PrintToString(c.added);
      for (int i = 0; i < slow.Count(); ++i) ASSERT_EQ(fast.GetValue(i, 1), slow.GetValue(i, 1)) << i;
      // Found where they stand once counting ended.
      for (int i = 0; i < fast.Count(); ++i) EXPECT_GE(fast.IndexOf(fast.Strings(i)), 0);
    }
  }
}

// A large count (sorted on several cores) gives the order of sorted
// insertion: by the list's order, equal items with the later additions
// first, then the items there before in their order. The expected order
// is made here by a stable sort of (key, tie rank).
TYPED_TEST(BothLists, CountingALargeListGivesTheOrderOfSortedInsertion) {
  std::mt19937 rng(7);
  const int before = 50, added = 70000;
  auto word = [&] { return "w" + std::to_string(rng() % 30000); };
  TypeParam list;
  list.SetDuplicates(Duplicates::Accept);
  list.SetSorted(true);
  for (int k = 0; k < before; ++k) list.AppendWithValue(word(), 1, -1 - k);
  struct Expected {
    std::string key, text;
    double value;
    int rank;
  };
  std::vector<Expected> expected;
  for (int i = 0; i < list.Count(); ++i)
    expected.push_back({"", list.Strings(i), list.GetValue(i, 1), added + i});
  list.BeginCounting();
  for (int k = 0; k < added; ++k) {
    const std::string w = word();
    list.AppendWithValue(w, 2, k);
    expected.push_back({"", w, static_cast<double>(k), added - 1 - k});
  }
  list.EndCounting();
  const bool locale = std::is_same_v<TypeParam, TS_StringList>;
  for (Expected& e : expected) e.key = locale ? UserLocaleKey(e.text) : e.text;
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.key != b.key ? a.key < b.key : a.rank < b.rank;
  });
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.Count(); ++i) {
    ASSERT_EQ(list.Strings(i), expected[static_cast<size_t>(i)].text) << i;
    ASSERT_EQ(list.GetValue(i, 1), expected[static_cast<size_t>(i)].value) << i;
  }
}

// AppendNew adds an item with its records, found afterwards; a sorted
// list that is not counting refuses it.
TYPED_TEST(BothLists, AppendNewAddsUnlookedUpItems) {
  TypeParam list;
  list.SetSorted(true);
  list.BeginCounting();
  list.AppendWithValue("m", 1, 1);
  EXPECT_EQ(list.IndexOf("m"), 0);  // the hash index is built
  for (const std::string t : {"z", "a"}) {
    StringListItem item;
    item.Text = t;
    item.Stats.emplace().Slot(2) = 5;
    list.AppendNew(std::move(item));
  }
  EXPECT_EQ(list.IndexOf("a"), 2);
  EXPECT_EQ(list.IndexOf("z"), 1);
  list.EndCounting();
  EXPECT_EQ(list.Lines(), (Texts{"a", "m", "z"}));
  EXPECT_EQ(list.GetValue(0, 2), 5);
  EXPECT_THROW(list.AppendNew(StringListItem{"b", std::nullopt, std::nullopt}), ListError);
}

// Look-ups between additions of new items, past the size where the hash
// index takes over from a scan and past its growth: each finds the first
// equal item, as a scan of the texts added does, repeats included.
TYPED_TEST(BothLists, IndexOfBetweenAppendNewFindsTheFirstEqualItem) {
  TypeParam list;
  std::vector<std::string> added;
  for (int i = 0; i < 60; ++i) {
    // Every fifth item repeats an earlier text.
    const std::string text = i % 5 == 4 ? "w" + std::to_string(i / 3) : "w" + std::to_string(i);
    list.AppendNew(StringListItem{text, std::nullopt, std::nullopt});
    added.push_back(text);
    for (const std::string& probe : {text, "w" + std::to_string(i / 2), std::string("absent")}) {
      const auto first = std::find(added.begin(), added.end(), probe);
      const int expected = first == added.end() ? -1 : static_cast<int>(first - added.begin());
      ASSERT_EQ(list.IndexOf(probe), expected) << probe << " after " << i;
    }
  }
}

// The hash index of an unsorted list answers like a scan from the front,
// also after the list was changed in the middle.
TYPED_TEST(BothLists, UnsortedIndexOfFindsTheFirstEqualItem) {
  TypeParam list;
  list.SetDuplicates(Duplicates::Accept);
  for (int k = 0; k < 100; ++k) list.Add("w" + std::to_string(k % 40));
  auto scan = [&](const std::string& t) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Strings(i) == t) return i;
    return -1;
  };
  auto check = [&] {
    for (int k = 0; k < 45; ++k) {
      std::string t = "w" + std::to_string(k);
      ASSERT_EQ(list.IndexOf(t), scan(t)) << t;
    }
  };
  check();
  list.Delete(3);
  check();
  list.Exchange(0, 90);
  check();
  list.SetString(5, "w44");
  check();
  list.Insert(0, "w43");
  list.Add("w42");
  check();
}

TYPED_TEST(BothLists, LoadFromTextFilePlacesAndDeduplicates) {
  test::TestFolders folders;
  auto file = folders.Write("list.txt", "pear\r\napple\nfig\rapple\r\n");
  TypeParam list;
  list.AddCount("old", 1, 1);
  list.LoadFromTextFile(file);
  EXPECT_EQ(list.Lines(), (Texts{"pear", "apple", "fig", "apple"}));
  EXPECT_FALSE(list.Stats(0).has_value());

  TypeParam sorted;
  sorted.SetSorted(true);
  sorted.LoadFromTextFile(file);
  EXPECT_EQ(sorted.Lines(), (Texts{"apple", "fig", "pear"}));
  EXPECT_FALSE(sorted.Counting());
  EXPECT_EQ(sorted.IndexOf("fig"), 1);

  sorted.LoadFromTextFile(folders.root() / "missing.txt");
  EXPECT_EQ(sorted.Count(), 0);

  // Written back with CRLF.
  list.SaveToTextFile(folders.root() / "out.txt");
  EXPECT_EQ(test::ReadBytes(folders.root() / "out.txt"), "pear\r\napple\r\nfig\r\napple\r\n");
}

TEST(WordLists, ByteOrderAgainstUserLocaleOrder) {
  // The user-locale order is the root collation whatever the default
  // locale: in Swedish "ö" would follow "z".
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("sv_SE", &status);
  FastStringList fast;
  TS_StringList locale;
  for (auto* l : std::initializer_list<StringList*>{&fast, &locale})
    for (const char* t : {"Banana", "apple", "\xF6l", "zebra", "Apple"}) l->Add(t);
  fast.Sort();
  locale.Sort();
  EXPECT_EQ(fast.Lines(), (Texts{"Apple", "Banana", "apple", "zebra", "\xF6l"}));
  EXPECT_EQ(locale.Lines(), (Texts{"apple", "Apple", "Banana", "\xF6l", "zebra"}));

  // Case-sensitive equality; punctuation counts.
  locale.SetSorted(true);
  EXPECT_EQ(locale.IndexOf("APPLE"), -1);
  EXPECT_EQ(locale.IndexOf("Apple"), 1);
  EXPECT_LT(CompareUserLocale("co-op", "coop"), 0);
  EXPECT_NE(CompareUserLocale("coop", "co'op"), 0);

  // SortOrdinal: byte order on an unsorted-flagged list only.
  TS_StringList ordinal;
  ordinal.Add("b");
  ordinal.Add("B");
  ordinal.Add("a");
  ordinal.SortOrdinal();
  EXPECT_EQ(ordinal.Lines(), (Texts{"B", "a", "b"}));

  TS_StringList copy;
  copy.SetSorted(true);
  copy.AddList(fast);
  EXPECT_EQ(copy.Lines(), locale.Lines());
}

// Every phrase that starts with one word stands in one run that begins
// where Find puts that word, also when the list holds the same word in
// other letter cases or with accents.
TEST(WordLists, PhrasesWithOneFirstWordStayTogetherInLocaleOrder) {
  std::mt19937 rng(11);
  const char* heads[] = {"NEW", "new", "N\xC9W", "NEWS", "NEW-AGE", "NE", "New", "NEWT", "N\xC9WS", "NEW'"};
  const char* tails[] = {"A", "b", "YORK", "york", "\xC9TAT", "jersey", "A_B", "Z", "0", "-"};
  TS_StringList phrases;
  phrases.SetSorted(true);
  for (int k = 0; k < 600; ++k) {
    std::string p = std::string(heads[rng() % 10]) + "_" + tails[rng() % 10];
    if (rng() % 4 == 0) p += std::string("_") + tails[rng() % 10];
    phrases.Add(p);
  }
  for (const char* h : heads) phrases.Add(std::string(h) + (rng() % 2 ? "X" : ""));
  for (const char* h : heads) {
    const std::string head = h;
    std::vector<int> at;
    for (int i = 0; i < phrases.Count(); ++i)
      if (phrases.Strings(i).rfind(head + "_", 0) == 0) at.push_back(i);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.back() - at.front() + 1, static_cast<int>(at.size())) << head;
    int index = -1;
    bool found = phrases.Find(head, index);
    EXPECT_EQ(index + (found ? 1 : 0), at.front()) << head;
  }
}

TEST(WordLists, ReverseString) {
  EXPECT_EQ(ReverseString("walking"), "gniklaw");
  EXPECT_EQ(ReverseString(""), "");
}

}  // namespace word_lists_test
}  // namespace lexi
