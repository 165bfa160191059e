/*
 * Reads a synonym file held entirely in memory. OpenSynonymBytes checks a signature after the
 * first 0x1A byte, reads the letter index that follows, and pre-reads entry heads from the first
 * record boundary, mapping record numbers to heads through HeadAt. Entries align to
 * kSynonymRecordSize-byte records and name their synonyms by record number. FindSynonymEntry walks
 * forward from the index slot of the query's first two letters. GetSynonyms turns that entry into
 * a sorted, case-matched list kept in the reader.
 */
#include "engine/SynonymFile.h"

#include <algorithm>
#include <optional>

#include "platform/TextFile.h"

namespace lexi {
namespace {

constexpr std::string_view kFragments[128] = {
#include "engine/SynonymFragments.inc"
};

bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Little-endian, low byte first; the caller keeps at + 1 inside b.
uint16_t Read16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// One entry's fixed part read at byte p; nothing when any byte of it lies
// outside the file or the word is too long.
using RawEntry = SynonymEntryHead;

// The layout at p is a length byte n, n word bytes, the count byte, one byte not read here, then
// Count 2-byte record numbers. Next rounds the used length past the record end, so a used length
// of exactly one record still advances two.
std::optional<RawEntry> ReadEntry(const std::string& b, size_t p) {
  if (p >= b.size()) return std::nullopt;
  const size_t n = static_cast<unsigned char>(b[p]);
  if (p + 1 + n + 2 > b.size()) return std::nullopt;
  RawEntry e;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(b[p + 1 + i]);
    if (c < 128) e.Word += static_cast<char>(c);
    else e.Word += kFragments[c - 128];
    // Checked after each character, since one fragment byte can add several.
    if (e.Word.size() > kMaxSynonymWordLength) return std::nullopt;
  }
  e.Count = static_cast<unsigned char>(b[p + 1 + n]);
  e.SynonymsAt = p + 1 + n + 2;
  const size_t used = n + 2 * static_cast<size_t>(e.Count) + 3;
  e.Next = p + kSynonymRecordSize * (used / kSynonymRecordSize + 1);
  return e;
}

// The entry at byte p: the one read at open when there is one, else read
// now into scratch.
const RawEntry* EntryAt(const SynonymReader& r, size_t p, std::optional<RawEntry>& scratch) {
  // Only record-aligned offsets can be in the cache built at open.
  if (p % kSynonymRecordSize == 0) {
    const size_t rec = p / kSynonymRecordSize;
    if (rec < r.HeadAt.size() && r.HeadAt[rec] >= 0) return &r.Heads[static_cast<size_t>(r.HeadAt[rec])];
  }
  scratch = ReadEntry(r.Bytes, p);
  return scratch ? &*scratch : nullptr;
}

size_t FirstEntryOffset(const SynonymReader& r) {
  // Only reached on an open reader, whose 0x1A byte exists: without one, open fails its size test.
  const size_t afterIndex = r.Bytes.find('\x1A') + 1 + 2 + 2 * r.Index.size();
  return (afterIndex + kSynonymRecordSize - 1) / kSynonymRecordSize * kSynonymRecordSize;
}

// q[0] must be 'A'-'Z'; a second character outside 'A'-'Z' counts as 'A', so "CAT" and "C'" both
// give 52 and "CB" gives 53.
size_t IndexSlot(std::string_view q) {
  const size_t a = static_cast<size_t>(q[0] - 'A');
  const size_t b = q.size() > 1 && IsAsciiUpper(static_cast<unsigned char>(q[1])) ? static_cast<size_t>(q[1] - 'A') : 0;
  return a * 26 + b;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (IsAsciiLower(static_cast<unsigned char>(c))) c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string_view SynonymFragment(unsigned char byte) { return byte >= 128 ? kFragments[byte - 128] : std::string_view{}; }

std::unique_ptr<SynonymReader> CreateSynonymReader() { return std::make_unique<SynonymReader>(); }
void FreeSynonymReader(std::unique_ptr<SynonymReader>& reader) { reader.reset(); }

bool OpenSynonymFile(SynonymReader& reader, const std::filesystem::path& fileName) {
  CloseSynonymFile(reader);
  try {
    return OpenSynonymBytes(reader, ReadFileBytes(fileName));
  } catch (const FileError&) {
    return false;
  }
}

bool OpenSynonymBytes(SynonymReader& reader, std::string bytes) {
  CloseSynonymFile(reader);
  reader.Bytes = std::move(bytes);
  const size_t eof = reader.Bytes.find('\x1A');
  const size_t sig = eof == std::string::npos ? reader.Bytes.size() : eof + 1;
  if (sig + 2 + 2 * reader.Index.size() > reader.Bytes.size() || Read16(reader.Bytes, sig) != kSynonymSignature) {
    CloseSynonymFile(reader);
    return false;
  }
  for (size_t i = 0; i < reader.Index.size(); ++i) reader.Index[i] = Read16(reader.Bytes, sig + 2 + 2 * i);
  // One slot per record, -1 where no pre-read entry starts.
  reader.HeadAt.assign(reader.Bytes.size() / kSynonymRecordSize + 1, -1);
  for (size_t p = FirstEntryOffset(reader); p < reader.Bytes.size();) {
    auto e = ReadEntry(reader.Bytes, p);
    // Pre-reading stops at the first unreadable entry; EntryAt reads later offsets on demand.
    if (!e) break;
    reader.HeadAt[p / kSynonymRecordSize] = static_cast<int32_t>(reader.Heads.size());
    p = e->Next;
    reader.Heads.push_back(std::move(*e));
  }
  reader.Open = true;
  return true;
}

void CloseSynonymFile(SynonymReader& reader) {
  reader.Open = false;
  reader.Bytes.clear();
  reader.Bytes.shrink_to_fit();
  reader.Current = {};
  reader.Heads.clear();
  reader.HeadAt.clear();
}

void FindSynonymEntry(SynonymReader& reader, SynonymEntry& entry, std::string_view query, uint32_t startRecord) {
  entry = {};
  const std::string q = AsciiUpper(query);
  if (!reader.Open || q.empty() || !IsAsciiUpper(static_cast<unsigned char>(q[0]))) return;
  const std::string& b = reader.Bytes;
  // A nonzero startRecord overrides the index; index values are record numbers, scaled here to
  // bytes.
  size_t p = kSynonymRecordSize * (startRecord != 0 ? startRecord : reader.Index[IndexSlot(q)]);
  std::optional<RawEntry> scratch, bestCopy;
  const RawEntry* best = nullptr;
  size_t bestRecord = 0;
  while (p < b.size()) {
    const RawEntry* e = EntryAt(reader, p, scratch);
    if (!e) return;  // a cut or malformed entry: nothing
    if (e->Count > kMaxSynonyms) return;
    if (e->Count > 0) {
      // Entries read now live in scratch, which the next read reuses.
      if (scratch && e == &*scratch) {
        bestCopy = *e;
        e = &*bestCopy;
      }
      best = e;
      bestRecord = p / kSynonymRecordSize;
    }
    // best is the last entry with synonyms seen. The walk stops at the first such entry at or past
    // q, or at an entry without synonyms past q or with a later first letter, so best may be
    // another word than the query.
    if (best && best->Word >= q) break;
    if (e->Word >= q || (!e->Word.empty() && e->Word[0] > q[0])) break;
    p = e->Next;
  }
  if (!best) return;
  if (best->SynonymsAt + 2 * static_cast<size_t>(best->Count) > b.size()) return;
  SynonymEntry found;
  found.Headword = best->Word;
  found.Record = static_cast<uint32_t>(bestRecord);
  found.Count = best->Count;
  for (int i = 0; i < best->Count; ++i) found.Records.push_back(Read16(b, best->SynonymsAt + 2 * static_cast<size_t>(i)));
  // Each synonym is the headword of its own entry.
  for (uint16_t r : found.Records) {
    const RawEntry* s = EntryAt(reader, kSynonymRecordSize * r, scratch);
    // One unreadable synonym record leaves entry empty.
    if (!s) return;
    found.Words.push_back(s->Word);
  }
  entry = std::move(found);
}

// Each target letter is lowered, then raised where word has an upper-case letter at the same
// place: with "GLAD", "Happy" gives "Glad", "happy" gives "glad" and "HAPPY" gives "GLAD".
std::string MatchSynonymCase(std::string_view word, std::string_view target) {
  const bool hasLower = std::any_of(word.begin(), word.end(), [](char c) { return IsAsciiLower(static_cast<unsigned char>(c)); });
  // Without a lower-case letter the query asks in upper case: the answer
  // comes in upper case (the target, never the query itself).
  if (!hasLower) return AsciiUpper(target);
  std::string out(target);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsAsciiUpper(static_cast<unsigned char>(out[i]))) out[i] = static_cast<char>(out[i] - 'A' + 'a');
    if (i < word.size() && IsAsciiUpper(static_cast<unsigned char>(word[i])) && IsAsciiLower(static_cast<unsigned char>(out[i])))
      out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

// The returned list lives in reader.Result and is cleared by the next call.
const std::vector<std::string>& GetSynonyms(SynonymReader& reader, std::string_view word) {
  reader.Result.clear();
  if (!reader.Open) return reader.Result;
  FindSynonymEntry(reader, reader.Current, word, 0);
  // The found headword, cased like the query, must equal it exactly; otherwise the neighbouring
  // entry FindSynonymEntry settled on is ignored.
  if (reader.Current.Count == 0 || MatchSynonymCase(word, reader.Current.Headword) != word) return reader.Result;
  std::vector<std::string> sorted = reader.Current.Words;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& s : sorted) {
    // Entries starting with "[" or "{" are skipped; after the sort, only consecutive equal results
    // are dropped.
    if (s.empty() || s[0] == '[' || s[0] == '{') continue;
    std::string matched = MatchSynonymCase(word, s);
    if (!reader.Result.empty() && reader.Result.back() == matched) continue;
    reader.Result.push_back(std::move(matched));
  }
  return reader.Result;
}

// Reads every entry afresh with ReadEntry rather than the cached heads. It stops at the first
// unreadable entry or one whose records pass the end, and an unreadable synonym ends the list
// without the current entry.
std::vector<SynonymEntry> ReadAllSynonymEntries(const SynonymReader& reader) {
  std::vector<SynonymEntry> all;
  if (!reader.Open) return all;
  const std::string& b = reader.Bytes;
  // Entries start at the first record boundary after the letter index
  // (words that begin with "'" sort before the index's letters).
  size_t p = FirstEntryOffset(reader);
  while (p < b.size()) {
    const auto e = ReadEntry(b, p);
    if (!e || e->SynonymsAt + 2 * static_cast<size_t>(e->Count) > b.size()) break;
    SynonymEntry out;
    out.Headword = e->Word;
    out.Record = static_cast<uint32_t>(p / kSynonymRecordSize);
    out.Count = e->Count;
    for (int i = 0; i < e->Count; ++i) {
      const uint16_t r = Read16(b, e->SynonymsAt + 2 * static_cast<size_t>(i));
      const auto s = ReadEntry(b, kSynonymRecordSize * r);
      if (!s) return all;
      out.Records.push_back(r);
      out.Words.push_back(s->Word);
    }
    all.push_back(std::move(out));
    p = e->Next;
  }
  return all;
}

}  // namespace lexi
