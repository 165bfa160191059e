/*
 * Reads the thesaurus database file. The trailer at the end of the file locates the index area,
 * the directory and the morphology lists, and synset records are read at their offsets into the
 * result list. Open and Close nest through a counter, so the file stays open across a whole Lookup
 * while LoadIndex and ReadSynset open it again in nested scopes. Lookup loads the index once, then
 * the index search calls back into AddIndexEntry for each matching entry.
 */
#include "thesaurus/WWDatabase.h"

#include "platform/PathLookup.h"
#include "thesaurus/WWError.h"

namespace lexi {

namespace ww_database {

uint32_t Read32(const uint8_t* p) {
  // Little-endian: bytes 01 02 03 04 give 0x04030201.
  return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The lookup's open and close, closing also when the lookup throws.
class OpenScope {
 public:
  explicit OpenScope(TWWDatabase& db) : db_(db) { db_.Open(); }
  ~OpenScope() { db_.Close(); }
  OpenScope(const OpenScope&) = delete;
  OpenScope& operator=(const OpenScope&) = delete;

 private:
  TWWDatabase& db_;
};

}  // namespace ww_database

std::filesystem::path ThesaurusDatabaseFile(const std::filesystem::path& programFolder) {
  return ResolvePathNoCase(programFolder, "Proof/DIru16.WWD");
}

TWWDatabase::TWWDatabase(std::filesystem::path fileName, WWFileOpener opener)
    : fileName_(std::move(fileName)), opener_(std::move(opener)) {}

void TWWDatabase::SetFileName(std::filesystem::path fileName) {
  if (IsOpen()) throw EWWError("Cannot change open database file");
  fileName_ = std::move(fileName);
}

void TWWDatabase::Open() {
  // Only the outermost Open creates the file; nested opens only count.
  if (openCount_ == 0) file_ = opener_(fileName_);
  ++openCount_;
}

void TWWDatabase::Close() {
  // An unmatched Close never takes the count below zero, and the file is released once the count
  // is zero.
  if (openCount_ > 0) --openCount_;
  if (openCount_ == 0) file_.reset();
}

void TWWDatabase::Fault(const std::string& what) const {
  throw EWWError(what + " in " + fileName_.string());
}

void TWWDatabase::LoadIndex() {
  if (index_) return;
  auto index = std::make_unique<TIndexLookup>(*this);
  ww_database::OpenScope open(*this);
  ReadIndex(*index);
  // Kept only when whole: after a fault every lookup reads the file again.
  index_ = std::move(index);
}

void TWWDatabase::ReadIndex(TIndexLookup& index) {
  const uint64_t size = file_->Size();
  // The trailer holds the index offset, the directory offset and eight section boundaries, each a
  // 32-bit little-endian value.
  if (size < kTrailerSize) Fault("ZozaDad index error");
  uint8_t raw[kTrailerSize];
  if (file_->ReadAt(size - kTrailerSize, raw) != kTrailerSize) Fault("ZozaDad index error");
  WWTrailer t;
  t.indexOffset = ww_database::Read32(raw);
  t.directoryOffset = ww_database::Read32(raw + 4);
  for (int i = 0; i < kSectionCount; ++i) t.boundaries[static_cast<size_t>(i)] = ww_database::Read32(raw + 8 + 4 * i);
  // Layout check: sections end before the index, the index starts no later than the directory, the
  // directory ends before the trailer, and section boundaries never decrease.
  bool sane = t.indexOffset <= t.directoryOffset && t.directoryOffset <= size - kTrailerSize &&
              t.boundaries.back() <= t.indexOffset;
  for (int i = 1; i < kSectionCount; ++i)
    sane = sane && t.boundaries[static_cast<size_t>(i - 1)] <= t.boundaries[static_cast<size_t>(i)];
  if (!sane) Fault("ZozaDad index error");

  // The area runs from the directory to the trailer: the directory comes first and the morphology
  // lists fill what it leaves.
  std::vector<uint8_t> area(size - kTrailerSize - t.directoryOffset);
  if (file_->ReadAt(t.directoryOffset, area) != area.size()) Fault("ZozaDad index error");
  size_t used = 0;
  try {
    // The second argument is the index area's length, from its start to the directory.
    used = index.LoadDirectory(area, t.directoryOffset - t.indexOffset);
  } catch (const EWWError& e) {
    // Thrown again through Fault so that the message names the file.
    Fault(e.what());
  }
  std::string_view rest(reinterpret_cast<const char*>(area.data()) + used, area.size() - used);
  try {
    morpher_ = TWordMorpher::Create(rest);
  } catch (const EWWError& e) {
    Fault(e.what());
  }
  // Stored only after every part has been read.
  trailer_ = t;
}

std::vector<uint8_t> TWWDatabase::ReadIndexBytes(uint32_t offset, uint32_t length) {
  const uint64_t start = uint64_t{trailer_.indexOffset} + offset;
  // Offsets count from the start of the index area, and a read may not reach into the directory;
  // the 64-bit sum keeps offset plus length from wrapping.
  if (!file_ || start + length > trailer_.directoryOffset) throw EWWError("ZozaDad index error");
  std::vector<uint8_t> bytes(length);
  if (file_->ReadAt(start, bytes) != length) throw EWWError("ZozaDad index error");
  return bytes;
}

int TWWDatabase::SectionOf(int64_t offset) const {
  for (int i = 0; i < kSectionCount; ++i)
    if (offset >= 0 && offset < trailer_.boundaries[static_cast<size_t>(i)]) return i;
  Fault("Invalid database pointer");
}

std::unique_ptr<TSynset> TWWDatabase::ReadSynset(int64_t offset) {
  const int section = SectionOf(offset);
  ww_database::OpenScope open(*this);
  std::vector<uint8_t> record(kMaxSynsetRecord);
  // Near the end of the file fewer bytes come back, and the record is shrunk to what was read.
  record.resize(file_->ReadAt(static_cast<uint64_t>(offset), record));
  auto s = std::make_unique<TSynset>();
  s->Offset = offset;
  try {
    s->LoadFromStream(record);
  } catch (const EWWError& e) {
    Fault(e.what());
  }
  // The part of speech comes from the section the offset lies in, not from the record.
  s->PartOfSpeech = section;
  return s;
}

void TWWDatabase::AddIndexEntry(TIndexRec& entry, unsigned posSet) {
  for (size_t i = 0; i < entry.Count; ++i) {
    const uint32_t offset = entry.OffsetAt(i);
    // Entries outside the requested parts of speech are skipped before their record is read.
    if (!(posSet & (1u << SectionOf(offset)))) continue;
    std::unique_ptr<TSynset> s = ReadSynset(offset);
    s->SelectWord(entry.Word);
    // With a nonzero form code and InflectResults set, the members left after SelectWord are
    // inflected into that form.
    if (entry.FormCode != 0 && InflectResults) {
      morpher_.InflectList(s->Words, entry.FormCode);
      s->FormCode = entry.FormCode;
    }
    results_.AddSynset(std::move(s));
  }
}

void TWWDatabase::Lookup(std::string_view word) {
  results_.Clear();
  // A trailing "'s" or "`s" is dropped from words longer than two characters: "dog's" is looked up
  // as "dog".
  if (word.size() > 2 && (word[word.size() - 2] == '\'' || word[word.size() - 2] == '`') &&
      (word.back() == 'S' || word.back() == 's'))
    word.remove_suffix(2);
  // Keeps the file open for the whole search, so the nested ReadSynset calls do not reopen it.
  ww_database::OpenScope open(*this);
  LoadIndex();
  // The index is loaded even for an empty word.
  if (word.empty()) return;
  key_ = NormalizeLookupWord(word);
  index_->Search(word, UseMorphology,
                 [this](TIndexRec& entry, unsigned posSet) { AddIndexEntry(entry, posSet); });
  results_.SelectPartsOfSpeech(kAllPartsOfSpeech);
}

}  // namespace lexi
