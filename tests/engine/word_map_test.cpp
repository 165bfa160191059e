// The word map and its byte comparison: words of every length up to past
// the short-word path, tables that grow many times, entries with and
// without their hash kept.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/WordMap.h"

namespace lexi {
namespace {

TEST(WordMapBytes, SameBytesAgreesWithMemcmpAtEveryLengthAndPlace) {
  // Each length from 0 to 40, equal and then differing at every single
  // place (first byte, last byte, the middle bytes that the two loads from
  // the ends share or miss).
  for (size_t n = 0; n <= 40; ++n) {
    std::string a(n, 'x');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('A' + (i * 7) % 26);
    std::string b = a;
    EXPECT_TRUE(SameBytes(a.data(), b.data(), n)) << n;
    for (size_t i = 0; i < n; ++i) {
      std::string c = a;
      c[i] = static_cast<char>(c[i] ^ 0x80);
      EXPECT_FALSE(SameBytes(a.data(), c.data(), n)) << "length " << n << " place " << i;
    }
  }
}

struct SmallEntry {  // no hash: worked out again when the map grows
  WordView word;
  int value = 0;
};
struct HashedEntry {
  WordView word;
  uint64_t hash = 0;
  int value = 0;
};

template <class Entry>
void FillAndFindAll() {
  // Enough words to grow the index from 1024 slots several times; the
  // words differ only in their last bytes, or are prefixes of each other.
  std::deque<std::string> words;
  for (int i = 0; i < 20000; ++i) words.push_back("W" + std::to_string(i) + std::string(static_cast<size_t>(i % 19), 'Q'));
  WordMap<Entry> map;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    ASSERT_EQ(map.Find(w, HashWord(w)), -1) << w;
    const int at = map.Add(w, HashWord(w));
    ASSERT_EQ(at, static_cast<int>(i));
    map[at].value = static_cast<int>(i) * 3;
  }
  ASSERT_EQ(map.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const int at = map.Find(w, HashWord(w));
    ASSERT_EQ(at, static_cast<int>(i)) << w;
    EXPECT_EQ(map[at].word.view(), w);
    EXPECT_EQ(map[at].value, static_cast<int>(i) * 3);
  }
  for (const char* absent : {"", "W", "W1QQ", "W20000", "w1Q"}) EXPECT_EQ(map.Find(absent, HashWord(absent)), -1) << absent;
}

TEST(WordMapGrowth, EveryWordIsFoundAfterTheIndexGrows) {
  FillAndFindAll<SmallEntry>();
  FillAndFindAll<HashedEntry>();
}

}  // namespace
}  // namespace lexi
