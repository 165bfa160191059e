#pragma once
// A synset of the thesaurus database (its members, gloss and pointers) and
// the result list of a lookup.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

inline constexpr size_t kMaxSynsetRecord = 2048;  // bytes read for one record
inline constexpr unsigned kAllPartsOfSpeech = 0xFF;  // a set of parts of speech 0..7 as bits

struct TSynsetPointer {
  uint8_t type = 0;        // 0..11
  uint32_t target = 0;     // file offset of the synset pointed to
  uint8_t sourceWord = 0;  // 1-based member number; 0 = the whole synset
  uint8_t targetWord = 0;
};

class TSynset {
 public:
  virtual ~TSynset() = default;

  std::string Word;  // the member the lookup matched, as spelled; empty until selected
  std::string Gloss;
  int FormCode = 0;
  int64_t Offset = -1;
  std::vector<std::string> Words;  // members in record order; the matched one is removed
  std::vector<std::string> AllWords;
  std::vector<TSynsetPointer> Pointers;
  int PartOfSpeech = 0;

  // Decodes a record from at most kMaxSynsetRecord bytes read at its
  // offset. A record whose pointers run past those bytes throws EWWError.
  virtual void LoadFromStream(std::span<const uint8_t> record);

  // Selects the first member whose key form is `key`: it becomes Word and
  // leaves Words, and only the pointers of the whole synset or of that
  // member stay. Without such a member only Word is emptied.
  void SelectWord(std::string_view key);
};

class TWordLookup {
 public:
  struct Selection {
    std::vector<const TSynset*> synsets;  // by gloss
    std::vector<std::string> words;       // sorted, distinct
    unsigned partsOfSpeech = kAllPartsOfSpeech;
    uint16_t pointerTypes = 0;            // bit t for pointer type t
    int current = -1;
  };

  // Keeps the list grouped by part of speech; a synset already in the list
  // (same offset) is dropped.
  void AddSynset(std::unique_ptr<TSynset> s);
  void SelectPartsOfSpeech(unsigned posSet);
  void Clear();

  size_t Count() const { return results_.size(); }
  const std::string& GlossAt(size_t i) const { return results_.at(i)->Gloss; }
  TSynset& SynsetAt(size_t i) const { return *results_.at(i); }
  const Selection& Selected() const { return selection_; }

 private:
  std::vector<std::unique_ptr<TSynset>> results_;
  Selection selection_;
};

}  // namespace lexi
