// Builds the thesaurus database "DIru16.WWD" from WordNet's dict files and
// the en_US hunspell dictionary:
//
//   make_thesaurus_db WORDNET_DIR EN_US_DIC OUTPUT
//
// The file is written beside OUTPUT, checked with the database reader, and
// renamed over OUTPUT only when complete and sound. Every limit of the file
// layout is asserted: a violation stops with a message, never a silently
// wrong file.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "thesaurus/SynsetText.h"
#include "thesaurus/ThesaurusItems.h"
#include "thesaurus/ThesaurusModels.h"
#include "thesaurus/WWDatabase.h"
#include "tools/thesaurus_db/MorphologyLists.h"
#include "tools/thesaurus_db/WordNetSource.h"

namespace lexi::thesaurus_db {

// Put24 writes offsets into the synset and index areas as 3 bytes, so each area must stay below 1
// << 24 bytes.
constexpr size_t kOffsetLimit = size_t{1} << 24;  // 24-bit offsets
// Run requires both areas to end at least this far (1 MiB) below kOffsetLimit.
constexpr size_t kHeadroom = size_t{1} << 20;      // stop this close to the limit
// BuildKeys rejects a key with more synsets than this. BuildIndex stores each key's count in one
// byte.
constexpr size_t kMaxPointerCount = 127;
// BuildIndex stores each directory bucket's entry count in one byte.
constexpr size_t kMaxBucketBlocks = 255;
// LayOutSynset rejects pointers whose word numbers are above this.
constexpr uint8_t kMaxWordNumber = 27;

// The notice WordNet's licence asks to be in every copy; the reader skips it.
constexpr const char* kNotice =
    "\r\nThis file is derived from WordNet 3.0.\r\n"
    "WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\r\n"
    "Permission to use, copy, modify and distribute this software and database and its documentation for any "
    "purpose and without fee or royalty is hereby granted, provided that you agree to comply with the following "
    "copyright notice and statements, including the disclaimer, and that the same appear on ALL copies of the "
    "software, database and documentation, including modifications that you make for internal use or for "
    "distribution.\r\n"
    "THIS SOFTWARE AND DATABASE IS PROVIDED \"AS IS\" AND PRINCETON UNIVERSITY MAKES NO REPRESENTATIONS OR "
    "WARRANTIES, EXPRESS OR IMPLIED. BY WAY OF EXAMPLE, BUT NOT LIMITATION, PRINCETON UNIVERSITY MAKES NO "
    "REPRESENTATIONS OR WARRANTIES OF MERCHANTABILITY OR FITNESS FOR ANY PARTICULAR PURPOSE OR THAT THE USE OF "
    "THE LICENSED SOFTWARE, DATABASE OR DOCUMENTATION WILL NOT INFRINGE ANY THIRD PARTY PATENTS, COPYRIGHTS, "
    "TRADEMARKS OR OTHER RIGHTS.\r\n"
    "The name of Princeton University or Princeton may not be used in advertising or publicity pertaining to "
    "distribution of the software and/or database. Title to copyright in this software, database and any "
    "associated documentation shall at all times remain with Princeton University and LICENSEE agrees to "
    "preserve same.\r\n";

// Every layout check throws this way; main reports the message and exits with 1.
void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// Overwrites three existing bytes at `at` with the low 24 bits of v, little-endian: 0x123456
// becomes 56 34 12.
void Put24(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 3; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Appends v as four little-endian bytes.
void Append32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// One synset record before its targets are known: their width is fixed, so
// the record's size is final.
struct LaidOutRecord {
  // Header, zeroed target slots, then the packed text.
  std::string bytes;
  // Where the 3-byte target slots start in `bytes`. BuildSynsetArea fills them once every synset's
  // offset is known.
  size_t targetsAt = 0;
  std::vector<std::pair<int, uint32_t>> targets;  // data file and offset there
};

// Counters for the final report: `capped` counts dropped pointers, `cappedSynsets` the synsets
// that lost any.
struct Totals {
  size_t synsets = 0, pointers = 0, capped = 0, cappedSynsets = 0, keys = 0, blocks = 0;
};

// An unknown symbol stops the build instead of dropping the pointer.
uint8_t PointerType(const std::string& symbol) {
  for (const PointerTypeMapping& m : PointerTypeMap())
    if (symbol == m.symbol) return m.type;
  throw std::runtime_error("WordNet pointer symbol \"" + symbol + "\" has no pointer type");
}

// Drops pointers until the record fits kMaxSynsetRecord, lowest priority
// first and each from the end of the list: instance hyponyms, hyponyms, then
// domain members (the members keep their pointers to the domain).
size_t CapPointers(std::vector<SourcePointer>& pointers, size_t fixedBytes, std::vector<uint8_t>& header,
                   std::vector<uint8_t>& types, std::vector<uint8_t>& pairs) {
  size_t capped = 0;
  // Record size is the header plus 3 bytes per pointer plus the packed text, the layout
  // LayOutSynset builds. The header is re-encoded after each drop because its size depends on
  // types and pairs.
  while (header.size() + 3 * pointers.size() + fixedBytes > kMaxSynsetRecord) {
    auto drop = pointers.end();
    for (const char* symbol : {"~i", "~", "-c", "-r", "-u"}) {
      auto it = std::find_if(pointers.rbegin(), pointers.rend(), [&](const SourcePointer& p) { return p.symbol == symbol; });
      if (it != pointers.rend()) {
        // next(it).base() is the forward iterator to the element `it` names, so the last pointer
        // with the symbol is dropped.
        drop = std::next(it).base();
        break;
      }
    }
    Require(drop != pointers.end(), "a synset record stays above " + std::to_string(kMaxSynsetRecord) +
                                        " bytes with no pointer left to cap");
    const auto i = static_cast<size_t>(drop - pointers.begin());
    pointers.erase(drop);
    // types holds one byte per pointer and pairs holds two, so both stay index-aligned with
    // pointers.
    types.erase(types.begin() + static_cast<ptrdiff_t>(i));
    pairs.erase(pairs.begin() + static_cast<ptrdiff_t>(2 * i), pairs.begin() + static_cast<ptrdiff_t>(2 * i + 2));
    header = EncodeSynsetHeader(types, pairs);
    ++capped;
  }
  return capped;
}

// Text is the members joined by single spaces with "_" turned into ";", then " ;", the gloss and a
// space. Members "ice_cream" and "dessert" with gloss "a treat" give "ice;cream dessert ; a treat
// " less the inner space. Capping edits s.pointers in place, so the totals and targets see only
// the pointers that are kept.
LaidOutRecord LayOutSynset(SourceSynset& s, Totals& totals) {
  std::string text;
  for (const std::string& m : s.members) {
    std::string member = m;
    std::replace(member.begin(), member.end(), '_', ';');
    text += (text.empty() ? "" : " ") + member;
  }
  text += " ;" + s.gloss + " ";
  Require(text.size() <= kMaxSynsetText, "the synset text at " + std::to_string(s.offset) + " is longer than " +
                                             std::to_string(kMaxSynsetText) + " characters");
  const std::vector<uint8_t> packed = PackSynsetString(text);
  std::vector<uint8_t> types, pairs;
  for (const SourcePointer& p : s.pointers) {
    Require(p.sourceWord <= kMaxWordNumber && p.targetWord <= kMaxWordNumber,
            "a pointer's word number is above " + std::to_string(kMaxWordNumber));
    types.push_back(PointerType(p.symbol));
    pairs.push_back(p.sourceWord);
    pairs.push_back(p.targetWord);
  }
  std::vector<uint8_t> header = EncodeSynsetHeader(types, pairs);
  if (size_t capped = CapPointers(s.pointers, packed.size(), header, types, pairs)) {
    totals.capped += capped;
    ++totals.cappedSynsets;
    std::printf("capped %zu pointers of the synset \"%s\" (WordNet offset %u)\n", capped,
                s.members.empty() ? "" : s.members.front().c_str(), s.offset);
  }
  LaidOutRecord r;
  r.bytes = Bytes(header);
  r.targetsAt = r.bytes.size();
  // One zeroed 3-byte slot per pointer, in pointer order.
  r.bytes.append(3 * s.pointers.size(), '\0');
  r.bytes += Bytes(packed);
  for (const SourcePointer& p : s.pointers) r.targets.emplace_back(p.file, p.target);
  totals.pointers += s.pointers.size();
  return r;
}

struct SynsetArea {
  std::string bytes;
  std::array<uint32_t, kSectionCount> boundaries{};
  std::map<std::pair<int, uint32_t>, uint32_t> offsetOf;  // (data file, WordNet offset) -> file offset
};

// Two passes are needed because pointers can name synsets laid out later. The first pass places
// every record in file order and records its area offset. The second fills each record's target
// slots.
SynsetArea BuildSynsetArea(WordNetSource& source, Totals& totals) {
  SynsetArea area;
  std::vector<LaidOutRecord> records;
  std::vector<uint32_t> at;
  for (int f = 0; f < kWordNetFiles; ++f) {
    for (SourceSynset& s : source.synsets[static_cast<size_t>(f)]) {
      area.offsetOf[{f, s.offset}] = static_cast<uint32_t>(area.bytes.size());
      at.push_back(static_cast<uint32_t>(area.bytes.size()));
      records.push_back(LayOutSynset(s, totals));
      area.bytes += records.back().bytes;
      // Checked after each record, so no record starts at an offset of 16 MiB or more.
      Require(area.bytes.size() < kOffsetLimit, "the synset area passes 16 MiB");
      ++totals.synsets;
    }
    // After file f, every boundary from f onward is set to the current size. Later files overwrite
    // their own entries, so entries past the last file hold the total area size.
    for (int b = f; b < kSectionCount; ++b) area.boundaries[static_cast<size_t>(b)] = static_cast<uint32_t>(area.bytes.size());
  }
  for (size_t i = 0; i < records.size(); ++i) {
    size_t pos = at[i] + records[i].targetsAt;
    for (const auto& target : records[i].targets) {
      auto it = area.offsetOf.find(target);
      Require(it != area.offsetOf.end(), "a pointer targets a synset that does not exist");
      Put24(area.bytes, pos, it->second);
      pos += 3;
    }
  }
  return area;
}

using KeyOffsets = std::map<std::string, std::vector<uint32_t>>;

// Lemmas from all four index files merge under one normalized key, so a word that is both noun and
// verb gets one entry. Its offsets are area offsets in file order, then sense order, with repeats
// skipped.
KeyOffsets BuildKeys(const WordNetSource& source, const SynsetArea& area) {
  KeyOffsets keys;
  for (int f = 0; f < kWordNetFiles; ++f)
    for (const SourceLemma& l : source.lemmas[static_cast<size_t>(f)]) {
      const std::string key = NormalizeLookupWord(l.lemma);
      Require(!key.empty() && key.size() <= kMaxLookupKey, "the lemma \"" + l.lemma + "\" gives no usable key");
      std::vector<uint32_t>& offsets = keys[key];
      for (uint32_t old : l.offsets) {
        auto it = area.offsetOf.find({f, old});
        Require(it != area.offsetOf.end(), "the index names a synset that does not exist: " + l.lemma);
        if (std::find(offsets.begin(), offsets.end(), it->second) == offsets.end()) offsets.push_back(it->second);
      }
      // Checked after each lemma, so the limit covers the key's synsets from every file.
      Require(offsets.size() <= kMaxPointerCount, "the key " + key + " has more than 127 synsets");
    }
  return keys;
}

struct IndexArea {
  std::string blocks;
  std::string directory;
};

// Keys are grouped by the first two bytes of their EncodeIndexWord code, read as a little-endian
// block key. The map keeps blocks in block-key order and keys in KeyOffsets order. Each block
// holds the pointer counts, then each key's code without those two bytes, followed by its 3-byte
// synset offsets.
IndexArea BuildIndex(const KeyOffsets& keys, Totals& totals) {
  std::map<uint16_t, std::vector<std::pair<const std::string*, std::vector<uint8_t>>>> byBlock;
  for (const auto& [key, offsets] : keys) {
    Require(!offsets.empty(), "the key " + key + " has no synsets");
    std::vector<uint8_t> code = EncodeIndexWord(key);
    Require(code.size() >= 2, "the code of the key " + key + " is shorter than 2 bytes");
    byBlock[static_cast<uint16_t>(code[0] | (code[1] << 8))].emplace_back(&key, std::move(code));
  }
  IndexArea index;
  std::array<std::string, 256> buckets;
  for (const auto& [blockKey, words] : byBlock) {
    // The high byte of the block key picks one of 256 buckets. Each 4-byte entry holds the low
    // byte and the block's 24-bit offset.
    std::string& bucket = buckets[blockKey >> 8];
    // Checked before adding, so a bucket holds at most 255 entries, which fits its one-byte count.
    Require(bucket.size() / 4 < kMaxBucketBlocks, "a directory bucket passes 255 blocks");
    bucket.push_back(static_cast<char>(blockKey & 0xFF));
    bucket.append(3, '\0');
    Put24(bucket, bucket.size() - 3, static_cast<uint32_t>(index.blocks.size()));
    std::vector<uint8_t> counts;
    for (const auto& w : words) counts.push_back(static_cast<uint8_t>(keys.at(*w.first).size()));
    index.blocks += Bytes(EncodePointerCounts(counts));
    for (const auto& [key, code] : words) {
      index.blocks.append(code.begin() + 2, code.end());
      for (uint32_t offset : keys.at(*key)) {
        index.blocks.append(3, '\0');
        Put24(index.blocks, index.blocks.size() - 3, offset);
      }
    }
    Require(index.blocks.size() < kOffsetLimit, "the index area passes 16 MiB");
    ++totals.blocks;
  }
  // Every bucket, even an empty one, writes its count byte, so the directory always has 256
  // counts.
  for (const std::string& bucket : buckets) {
    index.directory.push_back(static_cast<char>(bucket.size() / 4));
    index.directory += bucket;
  }
  totals.keys = keys.size();
  return index;
}

// Reopens the written file with the reader: every key must find exactly its
// synsets, and every synset must read back.
void Verify(const std::filesystem::path& path, const KeyOffsets& keys, const SynsetArea& area,
            const TWordMorpher& morpher) {
  TWWDatabase db(path);
  db.Lookup("");
  TIndexLookup& index = *db.Index();
  std::vector<std::pair<uint16_t, const std::string*>> order;
  // Keys are checked in block-key order. Each must yield exactly its offsets in the same order.
  for (const auto& [key, offsets] : keys) order.emplace_back(*BlockKeyOf(key), &key);
  std::sort(order.begin(), order.end());
  db.Open();
  for (const auto& [blockKey, key] : order) {
    TIndexRec* rec = index.LoadBlock(blockKey) ? index.SelectedBlock().Find(*key) : nullptr;
    Require(rec != nullptr, "verify: the key " + *key + " is not found");
    std::vector<uint32_t> found;
    for (size_t i = 0; i < rec->Count; ++i) found.push_back(rec->OffsetAt(i));
    Require(found == keys.at(*key), "verify: the key " + *key + " finds other synsets");
  }
  // Every synset placed in the area is read back and must have at least one member.
  for (const auto& [source, offset] : area.offsetOf) {
    std::unique_ptr<TSynset> s = db.ReadSynset(offset);
    Require(!s->Words.empty(), "verify: the synset at " + std::to_string(offset) + " has no members");
  }
  db.Close();
  // The morphology lists are compared after Close.
  const TWordMorpher& read = db.Morpher();
  Require(read.NounExceptions() == morpher.NounExceptions() && read.VerbExceptions() == morpher.VerbExceptions() &&
              read.AdjectiveExceptions() == morpher.AdjectiveExceptions() &&
              read.SuffixAdjectives() == morpher.SuffixAdjectives() && read.DoublingVerbs() == morpher.DoublingVerbs(),
          "verify: the morphology lists read back differently");
}

// BuildKeys needs the area offsets, so it runs after BuildSynsetArea. The file is the synset area,
// index blocks, directory, morphology lists and notice, then 32-bit values: index start, directory
// start and the section boundaries.
int Run(const std::filesystem::path& wordnet, const std::filesystem::path& dic, const std::filesystem::path& out) {
  WordNetSource source = ReadWordNet(wordnet);
  const TWordMorpher morpher = BuildMorphologyLists(wordnet, dic);
  Totals totals;
  const SynsetArea synsets = BuildSynsetArea(source, totals);
  const KeyOffsets keys = BuildKeys(source, synsets);
  const IndexArea index = BuildIndex(keys, totals);
  std::printf("synset area %zu bytes, index area %zu bytes (limit %zu each)\n", synsets.bytes.size(),
              index.blocks.size(), kOffsetLimit);
  Require(synsets.bytes.size() + kHeadroom < kOffsetLimit && index.blocks.size() + kHeadroom < kOffsetLimit,
          "the synset or index area is within 1 MiB of the 16 MiB limit of 24-bit offsets");

  std::string file = synsets.bytes + index.blocks + index.directory;
  morpher.SaveToStream(file);
  file += kNotice;
  Append32(file, static_cast<uint32_t>(synsets.bytes.size()));
  Append32(file, static_cast<uint32_t>(synsets.bytes.size() + index.blocks.size()));
  for (uint32_t b : synsets.boundaries) Append32(file, b);

  // Verify reads the work file, and Commit comes only after it, so a failed check throws before
  // OUTPUT is replaced.
  AtomicFileWriter writer(out);
  writer.Write(file);
  Verify(writer.ReleaseWorkPath(), keys, synsets, morpher);
  writer.Commit();
  std::printf("%s: %zu bytes; %zu synsets, %zu pointers, %zu keys in %zu blocks; "
              "%zu pointers capped in %zu synsets\n",
              out.string().c_str(), file.size(), totals.synsets, totals.pointers, totals.keys, totals.blocks,
              totals.capped, totals.cappedSynsets);
  return 0;
}

}  // namespace lexi::thesaurus_db

// Exits with 2 on wrong usage, 1 on any error and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_thesaurus_db WORDNET_DIR EN_US_DIC OUTPUT\n");
    return 2;
  }
  try {
    return lexi::thesaurus_db::Run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_thesaurus_db: %s\n", e.what());
    return 1;
  }
}
