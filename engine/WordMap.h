#pragma once
// Words found by their text through an open-addressing hash index, for the
// loops that look up every token of a text once per distinct word (the word
// count, the keyword retrieval): a fast hash of a word's bytes, and the map
// itself, whose large arrays live in huge pages where the system offers
// them.
#include <sys/mman.h>

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// The last n bytes of a word (0 < n < 8) as a number, as memcpy into a
// zeroed 8-byte number would give them, read without a copy byte by byte
// (whose stores the following load of the number would wait for).
// afterFull: 8 bytes before p + n belong to the word. Kept inside HashWord,
// which hashes every token of a count: the compiler does not always inline
// it by itself, and a call per token costs more than the bytes it reads.
[[gnu::always_inline]] inline uint64_t TailBytes(const char* p, size_t n, bool afterFull) {
  if constexpr (std::endian::native != std::endian::little) {
    uint64_t k = 0;
    std::memcpy(&k, p, n);
    return k;
  }
  if (afterFull) {
    uint64_t x;
    std::memcpy(&x, p + n - 8, 8);
    return x >> (8 * (8 - n));
  }
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return uint64_t{lo} | (uint64_t{hi} << (8 * (n - 4)));
  }
  const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// A fast hash of a word's bytes (8 at a time).
[[gnu::always_inline]] inline uint64_t HashWord(std::string_view w) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ (w.size() * 0xC2B2AE3D27D4EB4FULL);
  const char* p = w.data();
  size_t n = w.size();
  auto mix = [](uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ULL;
    x ^= x >> 32;
    return x;
  };
  while (n >= 8) {
    uint64_t k;
    std::memcpy(&k, p, 8);
    h = (h ^ mix(k)) * 0x9FB21C651E98DF25ULL;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    const uint64_t k = TailBytes(p, n, w.size() >= 8);
    h = (h ^ mix(k ^ (uint64_t{n} << 56))) * 0x9FB21C651E98DF25ULL;
  }
  return mix(h);
}

// A hint to fetch the cache line at p (the instruction never faults). GCC
// 12 drops a __builtin_prefetch whose address is read from one table and
// indexes another (the second stage of a look-up fetched ahead), so on
// x86-64 the instruction is written out, given the address in a register
// (nothing is read through p).
inline void PrefetchHint(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(p);
#endif
}

// Memory for the large look-up arrays of the count in huge pages where the
// system offers them: their reads are random, and with small pages nearly
// every one also misses the address translation cache. Every array starts
// on a cache line (kLine), so an entry of 32 bytes never spans two.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}
  static constexpr size_t kHuge = size_t{2} << 20;
  static constexpr std::align_val_t kLine{64};
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHuge) return static_cast<T*>(::operator new(bytes, kLine));
    const size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, size, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHuge)
      ::operator delete(p, kLine);
    else
      munmap(p, (bytes + kHuge - 1) / kHuge * kHuge);
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// Whether two words of the same length n have the same bytes: words are
// mostly short, and for up to 16 bytes two overlapping loads from each end
// do without a call to memcmp.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  auto load8 = [](const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
  };
  auto load4 = [](const char* p) {
    uint32_t x;
    std::memcpy(&x, p, 4);
    return x;
  };
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return ((load8(a) ^ load8(b)) | (load8(a + n - 8) ^ load8(b + n - 8))) == 0;
  }
  if (n >= 4) return ((load4(a) ^ load4(b)) | (load4(a + n - 4) ^ load4(b + n - 4))) == 0;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// An entry's word kept as a view of bytes held elsewhere (WordMap assigns
// it the word it is given to add); small, for tables of many entries.
struct WordView {
  const char* data = nullptr;
  uint32_t size = 0;
  void assign(std::string_view w) {
    data = w.data();
    size = static_cast<uint32_t>(w.size());
  }
  std::string_view view() const { return {data, size}; }
  friend bool operator==(const WordView& a, std::string_view b) {
    return a.size == b.size() && SameBytes(a.data, b.data(), b.size());
  }
};

// Entries found by their word through an open-addressing hash index; an
// entry's position never changes. An Entry has a `word` (assign, view,
// ==) and may keep its `hash`; one that does not must be added with
// HashWord of its word.
template <class Entry>
class WordMap {
 public:
  WordMap() : slots_(1024, 0) {}
  // The position of the entry for w, or -1.
  int Find(std::string_view w, uint64_t h) const {
    const uint64_t tag = h >> 32;
    for (size_t s = h & mask(); slots_[s] != 0; s = (s + 1) & mask()) {
      if ((slots_[s] >> 32) == tag) {
        const int i = static_cast<int>((slots_[s] & 0xFFFFFFFFu) - 1);
        if (entries_[static_cast<size_t>(i)].word == w) return i;
      }
    }
    return -1;
  }
  // Adds an entry for w (not there yet); returns its position.
  int Add(std::string_view w, uint64_t h) {
    // An entry without its hash is placed again by HashWord when the index
    // grows: any other hash would lose it.
    if constexpr (!requires { entries_.back().hash; }) assert(h == HashWord(w));
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    entries_.emplace_back();
    entries_.back().word.assign(w);
    if constexpr (requires { entries_.back().hash; }) entries_.back().hash = h;
    Place(h, entries_.size() - 1);
    return static_cast<int>(entries_.size() - 1);
  }
  Entry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
  const Entry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  // Cache hints for a coming Find(., h): the first slot of h, the entry
  // it names, an entry by position.
  void PrefetchSlot(uint64_t h) const { __builtin_prefetch(&slots_[h & mask()]); }
  void PrefetchEntry(uint64_t h) const {
    // No branch: an empty slot (0) gives the first entry, a wasted but
    // harmless hint within the array.
    const uint32_t named = static_cast<uint32_t>(slots_[h & mask()]);
    const uint32_t i = named - (named != 0);
    PrefetchHint(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(entries_.data()) +
                                               uintptr_t{i} * sizeof(Entry)));
  }
  void PrefetchAt(int i) const { __builtin_prefetch(&entries_[static_cast<size_t>(i)]); }
  // The entry named by the first slot of h, if any (maybe not w's).
  const Entry* FirstCandidate(uint64_t h) const {
    const uint64_t slot = slots_[h & mask()];
    return slot != 0 ? &entries_[static_cast<size_t>((slot & 0xFFFFFFFFu) - 1)] : nullptr;
  }
  size_t size() const { return entries_.size(); }

 private:
  size_t mask() const { return slots_.size() - 1; }
  void Place(uint64_t h, size_t index) {
    size_t s = h & mask();
    while (slots_[s] != 0) s = (s + 1) & mask();
    slots_[s] = ((h >> 32) << 32) | (index + 1);
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (size_t i = 0; i < entries_.size(); ++i) Place(HashOf(entries_[i]), i);
  }
  // An entry's hash: kept with it, or (entries kept small) worked out again
  // from its word, which is then the hash Add was given.
  static uint64_t HashOf(const Entry& e) {
    if constexpr (requires { e.hash; })
      return e.hash;
    else
      return HashWord(e.word.view());
  }
  // Entries move when the array grows: a reference to one is good until
  // the next Add.
  std::vector<Entry, HugePageAllocator<Entry>> entries_;
  std::vector<uint64_t, HugePageAllocator<uint64_t>> slots_;
};

}  // namespace lexi
