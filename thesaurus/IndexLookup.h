#pragma once
// The word index of the thesaurus database: a directory of 256 buckets of
// block entries, and blocks of coded words decoded on demand into a cache of
// the six most recently used.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class TWWDatabase;

inline constexpr size_t kMaxLookupKey = 259;  // longer keys find nothing
inline constexpr size_t kCachedBlocks = 6;

struct TIndexRec {
  uint8_t Count = 0;
  std::string Word;              // key form
  std::vector<uint8_t> Offsets;  // Count x 3 bytes, 24-bit little-endian
  uint8_t FormCode = 0;

  uint32_t OffsetAt(size_t i) const;
};

class TIndexDiskRec {
 public:
  uint16_t Key = 0;
  std::map<std::string, TIndexRec, std::less<>> Words;

  // Decodes one block; a block of length 0, or one whose words or offsets
  // run past its end, throws EWWError "ZozaDad index error".
  void Decode(uint16_t key, std::span<const uint8_t> bytes);
  TIndexRec* Find(std::string_view word);
};

// The 16-bit block key of a key (the first two bytes of its code); nothing
// for a key that cannot be stored (empty, too long, or outside digits and
// "A".."Z").
std::optional<uint16_t> BlockKeyOf(std::string_view key);

class TIndexLookup {
 public:
  using Callback = std::function<void(TIndexRec& entry, unsigned posSet)>;

  explicit TIndexLookup(TWWDatabase& owner) : owner_(owner) {}

  // Reads the 256 buckets from the start of `area` and gives the number of
  // bytes they took. Counts past the area, or block offsets outside the
  // index area or out of order, throw EWWError "ZozaDad index error".
  size_t LoadDirectory(std::span<const uint8_t> area, uint32_t indexSize);

  // Selects the block of `blockKey`, from the cache when it is there; a
  // missing key selects the empty block and gives false.
  bool LoadBlock(uint16_t blockKey);
  TIndexDiskRec& SelectedBlock() { return *selected_; }

  // The exact key with every part of speech, then (with morphology) the
  // noun, verb and adjective base forms, each with its own part of speech.
  void Search(std::string_view word, bool useMorphology, const Callback& callback);

 private:
  struct DirEntry {
    uint8_t low;
    uint32_t offset;
  };
  bool ReadBlock(uint16_t blockKey);
  TIndexRec* FindKey(const std::string& key);

  TWWDatabase& owner_;
  std::array<std::vector<DirEntry>, 256> buckets_;
  uint32_t indexSize_ = 0;
  std::list<std::unique_ptr<TIndexDiskRec>> cache_;  // least recently used first
  TIndexDiskRec empty_;
  TIndexDiskRec* selected_ = &empty_;
  std::string key_;
};

}  // namespace lexi
