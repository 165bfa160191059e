#pragma once
// The spell check's word cut and its table of known spellings, built so
// that a text of known words costs a few instructions a word: the cut takes
// 64 bytes at a time as bit masks (no branch per byte, none per word for
// its length), and a known word of at most 16 bytes is one probe of a
// table of 16-byte keys.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lexi {

// Whether the processor has the 64-byte vector instructions (AVX-512 with
// byte compress and byte permute) that the scan and the known table use when they can; the
// others take a plain path with the same results.
bool SpellWideVectors();

// Cuts a text into words: maximal runs of the code page's letters, an
// apostrophe ("'" or the typographic one) kept when there is a letter on
// both sides. The words come in batches of whole 64-byte blocks.
class SpellScan {
 public:
  // At most 32 words end in 64 bytes (a word and a gap each).
  static constexpr size_t kBlockWords = 32;
  // The most words a batch hands.
  static constexpr size_t kMaxWords = 256;

  // wide: use the 64-byte instructions where the processor has them (the
  // plain path is there for the others, and for tests).
  explicit SpellScan(std::string_view text, bool wide = SpellWideVectors());

  bool More() const { return base_ < n_; }
  // The text being cut (the positions Next hands are offsets into it).
  const char* Data() const { return text_; }
  // The words ending in the next blocks: their first bytes in Starts() and
  // the ends (one past their last bytes) in Ends(); returns how many (0
  // when the blocks lie inside a long word or between words).
  size_t Next();
  const size_t* Starts() const { return starts_.data(); }
  const size_t* Ends() const { return ends_.data(); }

  // The address that Readable16 takes for at when at + 16 is past the
  // text's end, less at (the vector path picks it for eight words at once).
  uintptr_t TailLess() const { return reinterpret_cast<uintptr_t>(tail_.data()) - tailBase_; }
  size_t Size() const { return n_; }
  // A pointer from which 16 bytes may be read whose first bytes are the
  // text's from `at` on (near the end, a zero-padded copy of the tail).
  // Chosen without a branch: the choice flips at the end of every text.
  const char* Readable16(size_t at) const {
    const auto inText = reinterpret_cast<uintptr_t>(text_) + at;
    const auto inTail = reinterpret_cast<uintptr_t>(tail_.data()) + at - tailBase_;
    const uintptr_t useTail = uintptr_t{0} - static_cast<uintptr_t>(at + 16 > n_);
    return reinterpret_cast<const char*>(inText ^ ((inText ^ inTail) & useTail));
  }

 private:
  struct Masks {
    uint64_t Letters = 0;
    uint64_t Apostrophes = 0;
  };
  Masks Classify(size_t at) const;
  Masks Classify64(const unsigned char* p) const;
  struct Tops {
    uint64_t Letter = 0;  // bit 63 of the previous block's letters
    uint64_t Word = 0;    // bit 63 of the previous block's word bytes
  };
  static void Edges(const Masks& cur, const Masks& next, Tops& tops, uint64_t& firsts, uint64_t& lasts);
  template <size_t (*PositionsOf)(uint64_t, size_t, size_t*)>
  size_t NextWith();
  size_t NextWide();

  const char* text_;
  size_t n_;
  const std::array<bool, 256>& letter_;
  bool asciiRanges_;  // the vector test of ASCII letters holds
  bool wide_;         // and may take 64 bytes at once
  size_t base_ = 0;       // the block Next hands out
  Masks cur_, next_;      // that block and the one after it
  Tops tops_;
  bool open_ = false;     // a word runs into the block from before it
  size_t openStart_ = 0;
  size_t tailBase_ = 0;
  std::array<char, 32> tail_{};
  // Room for a word running in, and for the positions written 8 at a time.
  // Left unset: a scan is made for each text, and only what Next wrote is
  // read.
  std::array<size_t, kMaxWords + 1 + 8> starts_;
  std::array<size_t, kMaxWords + 8> ends_;
  static_assert(kMaxWords % kBlockWords == 0);
};

// The spellings of at most 16 bytes known to be right, keyed by their
// bytes zero-padded to 16. A word is never empty and holds no 0 byte, so
// the key alone tells words apart and a zero key marks an empty slot.
class SpellKnownTable {
 public:
  // Left unset by default, so that batches of keys cost nothing to make.
  struct alignas(16) Key {
    uint64_t Lo;
    uint64_t Hi;
  };
  static constexpr size_t kMaxLength = 16;

  // wide: as for SpellScan.
  explicit SpellKnownTable(bool wide = SpellWideVectors()) : wide_(wide && SpellWideVectors()) {}

  // The key of the word of len bytes (1 to 16) at p; 16 bytes are read.
  static Key KeyOf(const char* p, size_t len) {
    Key k;
    std::memcpy(&k.Lo, p, 8);
    std::memcpy(&k.Hi, p + 8, 8);
    k.Lo &= kKeep[len].Lo;
    k.Hi &= kKeep[len].Hi;
    return k;
  }
  // The same for a word that may not be followed by 16 readable bytes;
  // the zero key (never found, never entered) for a word over 16 bytes.
  static Key KeyOfWord(std::string_view word);

  bool Contains(Key k) const {
    // The zero key would match any empty slot.
    if (k.Lo == 0) return false;
    for (size_t b = BucketOf(k);; b = (b + 1) & mask_) {
      const Bucket& bucket = buckets_[b];
      if (Holds(bucket, k)) return true;
      // Buckets fill in order and overflow into the next one when full.
      if (bucket.Keys[kBucketKeys - 1].Lo == 0) return false;
    }
  }
  // The keys of a scan's batch of words and where they hash, worked out
  // before any is looked up so that the table's reads overlap. A word over
  // 16 bytes has the zero key. Left unset (it is filled for every text).
  struct Batch {
    Key Keys[SpellScan::kMaxWords];
    uint64_t Hashes[SpellScan::kMaxWords];
    // The wide path looks the words up as it prepares them: bit k (of
    // byte k / 8) is set when word k was not in the bucket it hashes to.
    // A word found stays found (the table only gains words); one not found
    // is looked up again by FirstMiss.
    uint8_t Misses[SpellScan::kMaxWords / 8];
  };
  // Fills batch for the count words of scan's batch and starts reading
  // their buckets (the wide path reads them at once).
  void Prepare(const SpellScan& scan, size_t count, Batch& batch) const {
    if (wide_) PrepareWide(scan, count, batch);
    else PreparePlain(scan, count, batch);
  }
  // The first of the words [k, count) of batch that is not a known
  // spelling of at most 16 bytes; count when they all are.
  size_t FirstMiss(const Batch& batch, size_t k, size_t count) const {
    return wide_ ? FirstMissWide(batch, k, count) : FirstMissPlain(batch, k, count);
  }
  void Insert(Key k);
  size_t Size() const { return count_; }

 private:
  // Four keys to a cache line: a word is found with one line read and no
  // branch per key, almost always in the first bucket it hashes to.
  static constexpr size_t kBucketKeys = 4;
  static constexpr uint64_t kHashFactor = 0x9E3779B97F4A7C15ULL;
  static constexpr int kHashTurn = 29;
  struct alignas(64) Bucket {
    Key Keys[kBucketKeys];
  };
  static_assert(sizeof(Bucket) == 64);  // the wide lookups address buckets so

  static bool Holds(const Bucket& bucket, Key k) {
#if defined(__SSE2__)
    // The byte masks of the four comparisons side by side: a key is there
    // when one 16-bit lane is all ones (all of its complement's is zero).
    const __m128i key = _mm_set_epi64x(static_cast<long long>(k.Hi), static_cast<long long>(k.Lo));
    const auto* e = reinterpret_cast<const __m128i*>(bucket.Keys);
    const auto same = [&](int i) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(e + i), key))));
    };
    const uint64_t m = same(0) | same(1) << 16 | same(2) << 32 | same(3) << 48;
    return ((~m - 0x0001000100010001ULL) & m & 0x8000800080008000ULL) != 0;
#else
    bool all = false;
    for (const Key& e : bucket.Keys) all |= ((e.Lo ^ k.Lo) | (e.Hi ^ k.Hi)) == 0;
    return all;
#endif
  }
  static uint64_t Hash(Key k) { return (k.Lo ^ std::rotl(k.Hi, kHashTurn)) * kHashFactor; }
  // The hash's top bits, so that a batch's hashes stay right when the
  // table grows.
  size_t BucketAt(uint64_t hash) const { return static_cast<size_t>(hash >> shift_) & mask_; }
  size_t BucketOf(Key k) const { return BucketAt(Hash(k)); }
  void Grow();
  void PreparePlain(const SpellScan& scan, size_t count, Batch& batch) const;
  void PrepareWide(const SpellScan& scan, size_t count, Batch& batch) const;
  // Whether key is in the table, given its hash.
  bool Found(Key key, uint64_t hash) const {
    const Bucket& bucket = buckets_[BucketAt(hash)];
    return Holds(bucket, key) || (bucket.Keys[kBucketKeys - 1].Lo != 0 && Contains(key));
  }
  size_t FirstMissPlain(const Batch& batch, size_t k, size_t count) const;
  size_t FirstMissWide(const Batch& batch, size_t k, size_t count) const;

  // kKeep[len]: the masks that keep the first len bytes of a key.
  static const std::array<Key, kMaxLength + 1> kKeep;

  std::vector<Bucket> buckets_ = std::vector<Bucket>(256);
  size_t mask_ = 255;
  int shift_ = 56;  // the hash's top bits: 64 - log2(buckets)
  size_t count_ = 0;
  bool wide_;
};

}  // namespace lexi
