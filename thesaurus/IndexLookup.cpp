/*
 * Finds a normalized word's record in the thesaurus index. The directory maps the high byte of a
 * block key to a bucket of (low byte, offset) entries. A lookup turns the key into its block key,
 * finds that block's byte range, reads it through the owning database and decodes it into a
 * word-to-record map, keeping recent blocks in a least-recently-used cache. Search sends the exact
 * key and then each base form from the morpher through this path to the callback.
 */
#include "thesaurus/IndexLookup.h"

#include <algorithm>

#include "thesaurus/ThesaurusItems.h"
#include "thesaurus/WWDatabase.h"
#include "thesaurus/WWError.h"
#include "thesaurus/WordMorpher.h"

namespace lexi {

namespace index_lookup {

constexpr size_t kMaxWordCode = 2 * 256 + 8;

[[noreturn]] void IndexError() { throw EWWError("ZozaDad index error"); }

bool Storable(std::string_view key) {
  if (key.empty() || key.size() > kMaxLookupKey) return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace index_lookup

uint32_t TIndexRec::OffsetAt(size_t i) const {
  const uint8_t* p = Offsets.data() + 3 * i;
  return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

void TIndexDiskRec::Decode(uint16_t key, std::span<const uint8_t> bytes) {
  Words.clear();
  Key = key;
  if (bytes.empty()) index_lookup::IndexError();
  const std::vector<uint8_t> counts = DecodePointerCounts(bytes);
  // The counts' coded length is found by coding them again, which gives where the first word
  // starts.
  size_t pos = EncodePointerCounts(counts).size();
  std::vector<uint8_t> code;
  for (uint8_t count : counts) {
    if (pos > bytes.size()) index_lookup::IndexError();
    // Each word's code begins with the block key's two bytes, which the block does not store, so
    // they go back in front before decoding.
    code.assign({static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)});
    // A word's code is at most 16 bits a character: copying more is never needed.
    const size_t take = std::min(bytes.size() - pos, index_lookup::kMaxWordCode);
    code.insert(code.end(), bytes.begin() + static_cast<ptrdiff_t>(pos),
                bytes.begin() + static_cast<ptrdiff_t>(pos + take));
    std::string word = DecodeIndexWord(code);
    const size_t length = EncodeIndexWord(word).size();
    if (length < 2) index_lookup::IndexError();
    // The re-coded length less those two bytes is what the word took in the block.
    pos += length - 2;
    if (pos + 3 * size_t{count} > bytes.size()) index_lookup::IndexError();
    TIndexRec rec;
    rec.Count = count;
    rec.Word = word;
    rec.Offsets.assign(bytes.begin() + static_cast<ptrdiff_t>(pos),
                       bytes.begin() + static_cast<ptrdiff_t>(pos + 3 * size_t{count}));
    pos += 3 * size_t{count};
    // There is one word per count; a word seen twice keeps its last record.
    Words.insert_or_assign(std::move(word), std::move(rec));
  }
}

TIndexRec* TIndexDiskRec::Find(std::string_view word) {
  auto it = Words.find(word);
  return it == Words.end() ? nullptr : &it->second;
}

std::optional<uint16_t> BlockKeyOf(std::string_view key) {
  if (!index_lookup::Storable(key)) return std::nullopt;
  const std::vector<uint8_t> code = EncodeIndexWord(key);
  if (code.size() < 2) return std::nullopt;
  // Low byte first: code[1] picks the directory bucket and code[0] the entry within it.
  return static_cast<uint16_t>(code[0] | (code[1] << 8));
}

size_t TIndexLookup::LoadDirectory(std::span<const uint8_t> area, uint32_t indexSize) {
  indexSize_ = indexSize;
  size_t pos = 0;
  uint32_t previous = 0;
  bool any = false;
  for (auto& bucket : buckets_) {
    bucket.clear();
    if (pos >= area.size()) index_lookup::IndexError();
    const size_t n = area[pos++];
    if (pos + 4 * n > area.size()) index_lookup::IndexError();
    for (size_t i = 0; i < n; ++i, pos += 4) {
      const uint32_t offset = area[pos + 1] | (area[pos + 2] << 8) | (static_cast<uint32_t>(area[pos + 3]) << 16);
      // Offsets must rise across the whole directory and low bytes within a bucket; ReadBlock's
      // binary search and its block ends depend on both.
      const bool ordered = (!any || offset > previous) && (bucket.empty() || area[pos] > bucket.back().low);
      if (offset >= indexSize || !ordered) index_lookup::IndexError();
      bucket.push_back({area[pos], offset});
      previous = offset;
      any = true;
    }
  }
  // Blocks cached under an earlier directory are dropped.
  cache_.clear();
  selected_ = &empty_;
  return pos;
}

bool TIndexLookup::LoadBlock(uint16_t blockKey) {
  try {
    return ReadBlock(blockKey);
  } catch (const EWWError& e) {
    selected_ = &empty_;
    owner_.Fault(e.what());
  }
}

bool TIndexLookup::ReadBlock(uint16_t blockKey) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if ((*it)->Key != blockKey) continue;
    cache_.splice(cache_.end(), cache_, it);
    selected_ = cache_.back().get();
    return true;
  }
  const auto& bucket = buckets_[blockKey >> 8];
  const auto low = static_cast<uint8_t>(blockKey & 0xFF);
  auto at = std::lower_bound(bucket.begin(), bucket.end(), low,
                             [](const DirEntry& e, uint8_t k) { return e.low < k; });
  if (at == bucket.end() || at->low != low) {
    selected_ = &empty_;
    return false;
  }
  // A block ends where the next entry starts: the next in its bucket, else the first of a later
  // non-empty bucket, else the end of the index area.
  uint32_t end = indexSize_;
  if (at + 1 != bucket.end()) {
    end = (at + 1)->offset;
  } else {
    for (size_t b = (blockKey >> 8) + 1; b < buckets_.size(); ++b)
      if (!buckets_[b].empty()) {
        end = buckets_[b].front().offset;
        break;
      }
  }
  if (end <= at->offset) index_lookup::IndexError();
  const std::vector<uint8_t> bytes = owner_.ReadIndexBytes(at->offset, end - at->offset);

  std::unique_ptr<TIndexDiskRec> block;
  if (cache_.size() < kCachedBlocks) {
    block = std::make_unique<TIndexDiskRec>();
  } else {
    // With kCachedBlocks cached, the least recently used block is reused; if Decode throws, that
    // block is dropped rather than cached.
    block = std::move(cache_.front());
    cache_.pop_front();
  }
  block->Decode(blockKey, bytes);
  cache_.push_back(std::move(block));
  selected_ = cache_.back().get();
  return true;
}

TIndexRec* TIndexLookup::FindKey(const std::string& key) {
  std::optional<uint16_t> blockKey = BlockKeyOf(key);
  if (!blockKey || !LoadBlock(*blockKey)) return nullptr;
  return selected_->Find(key);
}

void TIndexLookup::Search(std::string_view word, bool useMorphology, const Callback& callback) {
  key_ = NormalizeLookupWord(word);
  if (TIndexRec* entry = FindKey(key_)) {
    entry->Word = key_;
    entry->FormCode = 0;
    callback(*entry, kAllPartsOfSpeech);
  }
  if (!useMorphology) return;
  const TWordMorpher& morpher = owner_.Morpher();
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<std::string> candidates;
    // Nouns keep kFormPlural; the verb and adjective morphers may overwrite it with the form they
    // recognised.
    int form = kFormPlural;
    if (kind == 0) morpher.NounBaseForms(word, candidates);
    if (kind == 1) morpher.VerbBaseForms(word, candidates, form);
    if (kind == 2) morpher.AdjectiveBaseForms(word, candidates, form);
    for (const std::string& candidate : candidates) {
      const std::string candidateKey = NormalizeLookupWord(candidate);
      // The morpher gets the word as given; a candidate whose key equals the exact key is skipped,
      // so that record is not reported twice.
      if (candidateKey == key_) continue;
      if (TIndexRec* entry = FindKey(candidateKey)) {
        entry->Word = candidateKey;
        entry->FormCode = static_cast<uint8_t>(form);
        callback(*entry, 1u << kind);
      }
    }
  }
}

}  // namespace lexi
