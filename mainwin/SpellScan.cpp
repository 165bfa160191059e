#include "mainwin/SpellScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The functions that use the 64-byte instructions; they run only where
// SpellWideVectors() says the processor has them.
#define LEXI_SPELL_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vbmi2,popcnt,bmi2")))
#endif

#include "analysis/VocabularyFinder.h"

namespace lexi {

namespace {

constexpr unsigned char kApostrophe = '\'';
constexpr unsigned char kTypographicApostrophe = 0x92;

// Whether the letter table's ASCII half is exactly A-Z and a-z, which the
// vector test assumes; bytes from 0x80 up always go through the table.
bool AsciiLettersAreAToZ(const std::array<bool, 256>& letter) {
  for (int c = 0; c < 128; ++c)
    if (letter[static_cast<size_t>(c)] != ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

#if defined(LEXI_SPELL_WIDE)
// The letters and apostrophes of the count (1 to 64) ASCII bytes at p;
// false when a byte is not ASCII (the caller then goes through the letter
// table). The masked load reads nothing past the count.
LEXI_SPELL_WIDE inline bool ClassifyAsciiWide(const unsigned char* p, size_t count, uint64_t& letters, uint64_t& apostrophes) {
  const __mmask64 take = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  const __m512i v = _mm512_maskz_loadu_epi8(take, p);
  if (_mm512_movepi8_mask(v) != 0) return false;
  // A letter once folded to lower case is one of the 26 from 'a'.
  const __m512i fromA = _mm512_sub_epi8(_mm512_or_si512(v, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
  letters = _mm512_cmplt_epu8_mask(fromA, _mm512_set1_epi8(26));
  apostrophes = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kApostrophe)));
  return true;
}
#endif

}  // namespace

bool SpellWideVectors() {
#if defined(LEXI_SPELL_WIDE)
  static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt") &&
                           __builtin_cpu_supports("bmi2");
  return wide;
#else
  return false;
#endif
}

// ---------------------------------------------------------------------------
// SpellScan

SpellScan::SpellScan(std::string_view text, bool wide)
    : text_(text.data()), n_(text.size()), letter_(CodePageLetters()), asciiRanges_([&] {
        static const bool ranges = AsciiLettersAreAToZ(CodePageLetters());
        return ranges;
      }()),
      wide_(wide && asciiRanges_ && SpellWideVectors()) {
  tailBase_ = n_ > 16 ? n_ - 16 : 0;
  // A fixed-size copy for all but the shortest texts: two moves, not a call.
  if (n_ >= 16) std::memcpy(tail_.data(), text_ + tailBase_, 16);
  else std::copy(text_, text_ + n_, tail_.begin());
  // The first two blocks are classified by the first Next, where the wide
  // test inlines (a call here hands its masks back through memory).
}


// The letters and apostrophes of the 64 bytes at `at` (none past the end).
// Inlined into the block loops, where the wide test then inlines too.
[[gnu::always_inline]] inline SpellScan::Masks SpellScan::Classify(size_t at) const {
  if (at >= n_) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(text_) + at;
#if defined(LEXI_SPELL_WIDE)
  if (wide_) {
    Masks m;
    if (ClassifyAsciiWide(p, n_ - at, m.Letters, m.Apostrophes)) return m;
  }
#endif
  if (at + 64 <= n_) return Classify64(p);
  // The last, short block: zero bytes are neither letters nor apostrophes.
  unsigned char padded[64] = {};
  std::memcpy(padded, p, n_ - at);
  return Classify64(padded);
}

SpellScan::Masks SpellScan::Classify64(const unsigned char* p) const {
#if defined(__SSE2__)
  if (asciiRanges_ && !wide_) {
    __m128i v[4];
    for (int c = 0; c < 4; ++c) v[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * c));
    const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
    if (_mm_movemask_epi8(any) == 0) {
      // ASCII only: a letter once folded to lower case is in a-z.
      Masks m;
      for (int c = 0; c < 4; ++c) {
        const __m128i low = _mm_or_si128(v[c], _mm_set1_epi8(0x20));
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(low, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(low, _mm_set1_epi8('z' + 1)));
        const __m128i apos = _mm_cmpeq_epi8(v[c], _mm_set1_epi8(kApostrophe));
        m.Letters |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(in))) << (16 * c);
        m.Apostrophes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(apos))) << (16 * c);
      }
      return m;
    }
  }
#endif
  Masks m;
  for (size_t k = 0; k < 64; ++k) {
    m.Letters |= static_cast<uint64_t>(letter_[p[k]]) << k;
    m.Apostrophes |= static_cast<uint64_t>(p[k] == kApostrophe || p[k] == kTypographicApostrophe) << k;
  }
  return m;
}

namespace {

// The set bits of x. std::popcount calls a library routine on processors
// taken to lack the instruction; this is a handful of plain operations.
inline size_t CountBits(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<size_t>((x * 0x0101010101010101ULL) >> 56);
}

// Writes base + the position of each set bit of bits to out, in order, and
// returns how many. Eight at a time without a test per bit, so the loop's
// end is rarely mispredicted; out has room for 8 more than the count.
inline size_t Positions(uint64_t bits, size_t base, size_t* out) {
  const size_t count = CountBits(bits);
  for (size_t i = 0; i < count; i += 8) {
    for (size_t j = 0; j < 8; ++j) {
      out[i + j] = base + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
    }
  }
  return count;
}

}  // namespace

#if defined(LEXI_SPELL_WIDE)
namespace {

// at + the low eight bytes of eight, as eight positions at out.
LEXI_SPELL_WIDE inline void PutEight(size_t* out, __m128i eight, __m512i at) {
  _mm512_storeu_si512(out, _mm512_add_epi64(_mm512_maskz_cvtepu8_epi64(0xFF, eight), at));
}

// GCC 12's vector headers leave the upper lanes of some conversions
// "undefined" on purpose, which its own warning takes for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// As Positions, packing the bit positions in one step (at most 32: a
// block holds no more word starts or ends).
LEXI_SPELL_WIDE inline size_t PositionsWide(uint64_t bits, size_t base, size_t* out) {
  alignas(64) static constexpr unsigned char kIota[64] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
      44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  const __m512i packed = _mm512_maskz_compress_epi8(bits, _mm512_load_si512(kIota));
  const size_t count = static_cast<size_t>(_mm_popcnt_u64(bits));
  const __m512i at = _mm512_set1_epi64(static_cast<long long>(base));
  // Eight positions widened at a time. Sixteen are written whatever the
  // count (a block of text rarely holds more), so that the number of words
  // in a block, which varies from block to block, costs no branch.
  const __m128i first16 = _mm512_castsi512_si128(packed);
  PutEight(out, first16, at);
  PutEight(out + 8, _mm_srli_si128(first16, 8), at);
  if (count > 16) {
    const __m128i next16 = _mm512_castsi512_si128(_mm512_shuffle_i32x4(packed, packed, 1));
    PutEight(out + 16, next16, at);
    PutEight(out + 24, _mm_srli_si128(next16, 8), at);
  }
  return count;
}

#pragma GCC diagnostic pop

}  // namespace
#endif

// The first and last bytes of the words in the block cur, next being the
// block after it; the tops carry bit 63 of the block before from one call
// to the next.
[[gnu::always_inline]] inline void SpellScan::Edges(const Masks& cur, const Masks& next, Tops& tops, uint64_t& firsts,
                                                    uint64_t& lasts) {
  const uint64_t l = cur.Letters;
  const uint64_t nextL = next.Letters;
  // An apostrophe is part of a word when both its neighbours are letters,
  // looking across the block's ends.
  const uint64_t word = l | (cur.Apostrophes & ((l << 1) | tops.Letter) & ((l >> 1) | (nextL << 63)));
  const uint64_t nextWordFirst = (nextL | (next.Apostrophes & (l >> 63) & (nextL >> 1))) & 1;
  firsts = word & ~((word << 1) | tops.Word);
  lasts = word & ~((word >> 1) | (nextWordFirst << 63));
  tops.Letter = l >> 63;
  tops.Word = word >> 63;
}

// Many blocks at a time, so that the words of a whole short text come out
// together and the caller's loop over them runs without a break. k counts
// the starts, m the ends; k is m, or m + 1 while a word runs on. Inlined
// into both callers, so that the wide one's positions inline too. The
// scan's state is held in locals through the loop: the positions it stores
// have the type of some members, which would otherwise be read back after
// every store.
template <size_t (*PositionsOf)(uint64_t, size_t, size_t*)>
[[gnu::always_inline]] inline size_t SpellScan::NextWith() {
  size_t* const starts = starts_.data();
  size_t* const ends = ends_.data();
  const size_t n = n_;
  size_t base = base_;
  if (base == 0) {  // the first batch
    cur_ = Classify(0);
    next_ = Classify(64);
  }
  Masks cur = cur_, next = next_;
  Tops tops = tops_;
  size_t k = 0, m = 0;
  if (open_) starts[k++] = openStart_;
  while (base < n && m + kBlockWords <= kMaxWords) {
    uint64_t firsts, lasts;
    Edges(cur, next, tops, firsts, lasts);
    k += PositionsOf(firsts, base, starts + k);
    m += PositionsOf(lasts, base + 1, ends + m);
    base += 64;
    cur = next;
    next = Classify(base + 64);
  }
  base_ = base;
  cur_ = cur;
  next_ = next;
  tops_ = tops;
  open_ = k > m;
  openStart_ = open_ ? starts[m] : 0;
  return m;
}

size_t SpellScan::Next() {
#if defined(LEXI_SPELL_WIDE)
  if (wide_) return NextWide();
#endif
  return NextWith<Positions>();
}

#if defined(LEXI_SPELL_WIDE)
[[gnu::flatten]] LEXI_SPELL_WIDE size_t SpellScan::NextWide() { return NextWith<PositionsWide>(); }
#endif

// ---------------------------------------------------------------------------
// SpellKnownTable

const std::array<SpellKnownTable::Key, SpellKnownTable::kMaxLength + 1> SpellKnownTable::kKeep = [] {
  std::array<Key, kMaxLength + 1> keep{};
  for (size_t len = 0; len <= kMaxLength; ++len) {
    unsigned char bytes[16] = {};
    std::fill(bytes, bytes + len, 0xFF);
    std::memcpy(&keep[len].Lo, bytes, 8);
    std::memcpy(&keep[len].Hi, bytes + 8, 8);
  }
  return keep;
}();

SpellKnownTable::Key SpellKnownTable::KeyOfWord(std::string_view word) {
  // A longer word's first 16 bytes would be the key of another word.
  if (word.empty() || word.size() > kMaxLength) return Key{0, 0};
  char bytes[16] = {};
  std::memcpy(bytes, word.data(), word.size());
  return KeyOf(bytes, word.size());
}

void SpellKnownTable::Insert(Key k) {
  // The zero key is no word (it marks an empty slot).
  if (k.Lo == 0 || Contains(k)) return;
  // One key for four slots: a bucket then rarely fills, and a word is
  // nearly always found in the one bucket it hashes to.
  if ((count_ + 1) * 4 > buckets_.size() * kBucketKeys) Grow();
  for (size_t b = BucketOf(k);; b = (b + 1) & mask_) {
    for (Key& e : buckets_[b].Keys) {
      if (e.Lo != 0) continue;
      e = k;
      ++count_;
      return;
    }
  }
}

void SpellKnownTable::PreparePlain(const SpellScan& scan, size_t count, Batch& batch) const {
  const size_t* starts = scan.Starts();
  const size_t* ends = scan.Ends();
  for (size_t k = 0; k < count; ++k) {
    const size_t length = ends[k] - starts[k];
    const Key key = KeyOf(scan.Readable16(starts[k]), length <= kMaxLength ? length : 0);
    batch.Keys[k] = key;
    batch.Hashes[k] = Hash(key);
    __builtin_prefetch(&buckets_[BucketAt(batch.Hashes[k])]);
  }
}

size_t SpellKnownTable::FirstMissPlain(const Batch& batch, size_t k, size_t count) const {
  for (; k < count; ++k) {
    const Key key = batch.Keys[k];
    if (key.Lo == 0 || !Found(key, batch.Hashes[k])) break;
  }
  return k;
}

#if defined(LEXI_SPELL_WIDE)
// The vector headers' deliberate "undefined" upper lanes again.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// The 16 bytes at each of the four addresses from lane `from` (0 or 2, a
// lane of two addresses) of at, side by side.
LEXI_SPELL_WIDE inline __m512i FourLoads(__m512i at, int from) {
  const __m128i a = from == 0 ? _mm512_castsi512_si128(at) : _mm512_extracti64x2_epi64(at, 2);
  const __m128i b = from == 0 ? _mm512_extracti64x2_epi64(at, 1) : _mm512_extracti64x2_epi64(at, 3);
  const auto load = [](long long p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(load(_mm_cvtsi128_si64(a))), load(_mm_extract_epi64(a, 1)), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(load(_mm_cvtsi128_si64(b))), load(_mm_extract_epi64(b, 1)), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The comparisons of the 64-byte bucket at `at` with the key repeated in
// want: one bit per 8-byte half of the bucket's keys.
LEXI_SPELL_WIDE inline __mmask16 Halves(long long at, __m512i want) {
  return _mm512_cmpeq_epi64_mask(_mm512_load_si512(reinterpret_cast<const void*>(at)), want);
}

// Bit j set when byte j of the comparisons of eight buckets (Halves side by
// side) shows both halves of one key matching. Four bits per byte test
// all eight words at once, with no branch or test per word.
LEXI_SPELL_WIDE inline unsigned FoundIn(uint64_t halves) {
  const uint64_t keys = halves & (halves >> 1) & 0x5555555555555555ULL;
  // A byte's high bit is set when the byte is not 0 (no byte is over 0x55,
  // so the sum carries into no other byte).
  return static_cast<unsigned>(_pext_u64(keys + 0x7F7F7F7F7F7F7F7FULL, 0x8080808080808080ULL));
}

}  // namespace

// As PreparePlain, eight words at a time: their keys, hashes and buckets,
// and the lookups at once, which leave only the misses for FirstMiss.
LEXI_SPELL_WIDE void SpellKnownTable::PrepareWide(const SpellScan& scan, size_t count, Batch& batch) const {
  const __m512i longest = _mm512_set1_epi64(kMaxLength);
  const __m512i los = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  const __m512i his = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
  // Byte b of 16-byte lane j: b, and the lowest byte of word j's length
  // (of the first four words, and of the last four).
  const __m512i place = _mm512_set4_epi32(0x0F0E0D0C, 0x0B0A0908, 0x07060504, 0x03020100);
  const __m512i lanes0 = _mm512_set_epi64(0x1818181818181818, 0x1818181818181818, 0x1010101010101010, 0x1010101010101010,
                                          0x0808080808080808, 0x0808080808080808, 0, 0);
  const __m512i lanes1 = _mm512_add_epi8(lanes0, _mm512_set1_epi8(32));
  const __m512i factor = _mm512_set1_epi64(static_cast<long long>(kHashFactor));
  const __m512i bucketMask = _mm512_set1_epi64(static_cast<long long>(mask_));
  const __m128i shift = _mm_cvtsi64_si128(shift_);
  const __m512i table = _mm512_set1_epi64(reinterpret_cast<long long>(buckets_.data()));
  const __m512i text = _mm512_set1_epi64(reinterpret_cast<long long>(scan.Data()));
  const __m512i tail = _mm512_set1_epi64(static_cast<long long>(scan.TailLess()));
  const __m512i lastFull = _mm512_set1_epi64(static_cast<long long>(scan.Size()) - 16);
  for (size_t k = 0; k < count; k += 8) {
    // The words past count (positions left from before) count as empty.
    const auto live = static_cast<__mmask8>(count - k >= 8 ? 0xFF : (1u << (count - k)) - 1);
    const __m512i starts = _mm512_maskz_loadu_epi64(live, scan.Starts() + k);
    const __m512i lengths = _mm512_sub_epi64(_mm512_maskz_loadu_epi64(live, scan.Ends() + k), starts);
    // A word over 16 bytes has the zero key, which would match an empty
    // slot: it is a miss already.
    const __mmask8 keyed = _mm512_mask_cmple_epu64_mask(live, lengths, longest);
    // Each word's 16 bytes are read where they lie, or from the copy of the
    // text's tail for a word near its end (as Readable16 picks); a lane
    // past count reads from the text's start, which is as readable.
    const __mmask8 nearEnd = _mm512_cmpgt_epi64_mask(starts, lastFull);
    const __m512i at = _mm512_add_epi64(_mm512_mask_blend_epi64(nearEnd, text, tail), starts);
    // The bytes of each word, zeroed from its end on (all of them for a
    // word without a key): its length in every byte of its 16-byte lane,
    // against the bytes' places in the lane.
    const __m512i kept = _mm512_maskz_mov_epi64(keyed, lengths);
    const __m512i keys0 = _mm512_maskz_mov_epi8(_mm512_cmplt_epu8_mask(place, _mm512_permutexvar_epi8(lanes0, kept)),
                                                FourLoads(at, 0));
    const __m512i keys1 = _mm512_maskz_mov_epi8(_mm512_cmplt_epu8_mask(place, _mm512_permutexvar_epi8(lanes1, kept)),
                                                FourLoads(at, 2));
    const __m512i lo = _mm512_permutex2var_epi64(keys0, los, keys1);
    const __m512i hi = _mm512_permutex2var_epi64(keys0, his, keys1);
    _mm512_storeu_si512(batch.Keys + k, keys0);
    _mm512_storeu_si512(batch.Keys + k + 4, keys1);
    const __m512i hashes = _mm512_mullo_epi64(_mm512_xor_si512(lo, _mm512_rol_epi64(hi, kHashTurn)), factor);
    _mm512_storeu_si512(batch.Hashes + k, hashes);
    const __m512i bucketNo = _mm512_and_si512(_mm512_srl_epi64(hashes, shift), bucketMask);
    const __m512i buckets = _mm512_add_epi64(table, _mm512_slli_epi64(bucketNo, 6));  // 64-byte buckets
    // The lookups straight from the registers: the keys and addresses just
    // stored would be read back before the stores are done.
    const __m128i at01 = _mm512_castsi512_si128(buckets), at23 = _mm512_extracti64x2_epi64(buckets, 1);
    const __m128i at45 = _mm512_extracti64x2_epi64(buckets, 2), at67 = _mm512_extracti64x2_epi64(buckets, 3);
    const __mmask16 h01 = _mm512_kunpackb(Halves(_mm_extract_epi64(at01, 1), _mm512_shuffle_i64x2(keys0, keys0, 0x55)),
                                          Halves(_mm_cvtsi128_si64(at01), _mm512_shuffle_i64x2(keys0, keys0, 0x00)));
    const __mmask16 h23 = _mm512_kunpackb(Halves(_mm_extract_epi64(at23, 1), _mm512_shuffle_i64x2(keys0, keys0, 0xFF)),
                                          Halves(_mm_cvtsi128_si64(at23), _mm512_shuffle_i64x2(keys0, keys0, 0xAA)));
    const __mmask16 h45 = _mm512_kunpackb(Halves(_mm_extract_epi64(at45, 1), _mm512_shuffle_i64x2(keys1, keys1, 0x55)),
                                          Halves(_mm_cvtsi128_si64(at45), _mm512_shuffle_i64x2(keys1, keys1, 0x00)));
    const __mmask16 h67 = _mm512_kunpackb(Halves(_mm_extract_epi64(at67, 1), _mm512_shuffle_i64x2(keys1, keys1, 0xFF)),
                                          Halves(_mm_cvtsi128_si64(at67), _mm512_shuffle_i64x2(keys1, keys1, 0xAA)));
    const __mmask64 halves = _mm512_kunpackd(_mm512_kunpackw(h67, h45), _mm512_kunpackw(h23, h01));
    const unsigned found = FoundIn(_cvtmask64_u64(halves));
    batch.Misses[k / 8] = static_cast<uint8_t>(~keyed | ~found);
  }
}

#pragma GCC diagnostic pop

// The next word from k on that the lookups of PrepareWide missed and that
// is still missing (a word entered since then is found now).
LEXI_SPELL_WIDE size_t SpellKnownTable::FirstMissWide(const Batch& batch, size_t k, size_t count) const {
  while (k < count) {
    const size_t byte = k / 8;
    const unsigned misses = batch.Misses[byte] >> (k % 8);
    if (misses == 0) {
      k = (byte + 1) * 8;
      continue;
    }
    k += static_cast<size_t>(std::countr_zero(misses));
    if (k >= count) break;
    const Key key = batch.Keys[k];
    if (key.Lo == 0 || !Found(key, batch.Hashes[k])) return k;
    ++k;
  }
  return count;
}
#else
void SpellKnownTable::PrepareWide(const SpellScan& scan, size_t count, Batch& batch) const {
  PreparePlain(scan, count, batch);
}
size_t SpellKnownTable::FirstMissWide(const Batch& batch, size_t k, size_t count) const {
  return FirstMissPlain(batch, k, count);
}
#endif

void SpellKnownTable::Grow() {
  std::vector<Bucket> old(buckets_.size() * 2);
  old.swap(buckets_);
  mask_ = buckets_.size() - 1;
  shift_ = 64 - std::countr_zero(buckets_.size());
  count_ = 0;
  for (const Bucket& bucket : old)
    for (const Key& k : bucket.Keys)
      if (k.Lo != 0) Insert(k);
}

}  // namespace lexi
