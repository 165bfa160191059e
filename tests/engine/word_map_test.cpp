// The word map and its byte comparison: words of every length up to past
// the short-word path, tables that grow many times, entries with and
// without their hash kept.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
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

// The hash as first written, with the last bytes copied into a zeroed
// number: the reading of the tail without that copy must give the same.
uint64_t HashByCopy(std::string_view w) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ (w.size() * 0xC2B2AE3D27D4EB4FULL);
  auto mix = [](uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ULL;
    x ^= x >> 32;
    return x;
  };
  size_t i = 0;
  for (; i + 8 <= w.size(); i += 8) {
    uint64_t k;
    std::memcpy(&k, w.data() + i, 8);
    h = (h ^ mix(k)) * 0x9FB21C651E98DF25ULL;
  }
  const size_t n = w.size() - i;
  if (n > 0) {
    uint64_t k = 0;
    std::memcpy(&k, w.data() + i, n);
    h = (h ^ mix(k ^ (uint64_t{n} << 56))) * 0x9FB21C651E98DF25ULL;
  }
  return mix(h);
}

TEST(WordMapBytes, HashReadsTheLastBytesAsACopyWould) {
  for (size_t n = 0; n <= 40; ++n) {
    // Bytes with the high bit set too, and a word placed at every
    // alignment inside a larger buffer.
    std::string buffer(n + 16, '\0');
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(0x41 + i * 37);
    for (size_t at = 0; at < 8; ++at) {
      const std::string_view w(buffer.data() + at, n);
      EXPECT_EQ(HashWord(w), HashByCopy(w)) << "length " << n << " at " << at;
    }
  }
  for (size_t n = 1; n < 8; ++n) {
    const char bytes[16] = {'\x01', '\x82', '\x03', '\xF4', '\x05', '\x06', '\x97', '\x08',
                            '\x09', '\x1A', '\xAB', '\x0C', '\x0D', '\xEE', '\x0F', '\x10'};
    uint64_t expected = 0;
    std::memcpy(&expected, bytes + 8, n);
    EXPECT_EQ(TailBytes(bytes + 8, n, true), expected) << n;
    EXPECT_EQ(TailBytes(bytes + 8, n, false), expected) << n;
  }
}

// Each word at the very end of its own allocation (both operands of a
// comparison too), so that a read of any byte after a word is caught by
// the address checker.
TEST(WordMapBytes, NothingIsReadPastTheEndOfAWord) {
  for (size_t n = 0; n <= 40; ++n) {
    std::unique_ptr<char[]> a(new char[n]);
    std::unique_ptr<char[]> b(new char[n]);
    for (size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<char>(0x41 + i * 37);
    const std::string_view w(a.get(), n);
    EXPECT_EQ(HashWord(w), HashByCopy(std::string(w))) << n;
    EXPECT_TRUE(SameBytes(a.get(), b.get(), n)) << n;
    EXPECT_TRUE(SameBytes(b.get(), a.get(), n)) << n;
    if (n > 0) {
      b[n - 1] = static_cast<char>(b[n - 1] ^ 0x80);
      EXPECT_FALSE(SameBytes(a.get(), b.get(), n)) << n;
      EXPECT_FALSE(SameBytes(b.get(), a.get(), n)) << n;
    }
  }
  for (size_t n = 1; n < 8; ++n) {
    // The tail of a longer word (8 bytes before its end are the word's)
    // and a short word on its own.
    std::unique_ptr<char[]> longer(new char[8 + n]);
    std::unique_ptr<char[]> alone(new char[n]);
    for (size_t i = 0; i < 8 + n; ++i) longer[i] = static_cast<char>(0x81 + i * 13);
    for (size_t i = 0; i < n; ++i) alone[i] = longer[8 + i];
    uint64_t expected = 0;
    std::memcpy(&expected, alone.get(), n);
    EXPECT_EQ(TailBytes(longer.get() + 8, n, true), expected) << n;
    EXPECT_EQ(TailBytes(alone.get(), n, false), expected) << n;
  }
}

// The arrays of the look-up tables start on a cache line, small or large,
// so that an entry of 32 bytes never spans two lines.
TEST(WordMapBytes, TableArraysStartOnACacheLine) {
  struct Entry32 {
    char bytes[32];
  };
  HugePageAllocator<Entry32> alloc;
  for (size_t n : {size_t{1}, size_t{3}, size_t{100}, size_t{1000}, size_t{65536}, size_t{70000}}) {
    std::vector<Entry32*> held;
    for (int k = 0; k < 8; ++k) {
      held.push_back(alloc.allocate(n));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(held.back()) % 64, 0u) << n << " entries";
    }
    for (Entry32* p : held) alloc.deallocate(p, n);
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
  for (int i = 0; i < 20000; ++i)
    words.push_back("W" + std::to_string(i) + std::string(static_cast<size_t>(i % 19), 'Q'));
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
  for (const char* absent : {"", "W", "W1QQ", "W20000", "w1Q"})
    EXPECT_EQ(map.Find(absent, HashWord(absent)), -1) << absent;
}

TEST(WordMapGrowth, EveryWordIsFoundAfterTheIndexGrows) {
  FillAndFindAll<SmallEntry>();
  FillAndFindAll<HashedEntry>();
}

// An entry that keeps no hash must be added with its word's HashWord (it
// is placed again by it when the index grows); one that keeps its hash may
// be added with any.
TEST(WordMapGrowth, AnEntryWithoutItsHashIsAddedOnlyWithItsWordsHash) {
  WordMap<SmallEntry> small;
  EXPECT_DEBUG_DEATH(small.Add("word", HashWord("word") ^ 1), "HashWord");
  WordMap<HashedEntry> hashed;
  const int at = hashed.Add("word", 12345);
  EXPECT_EQ(hashed.Find("word", 12345), at);
}

}  // namespace
}  // namespace lexi
