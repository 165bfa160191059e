#pragma once
// The synonym file "ENGLISH.THS" and its reader.
//
// Layout (16-bit values little-endian): a text header up to and including
// the first byte 0x1A; the signature 0xFE09; a 26 x 26 letter index of
// record numbers (first letter, second letter; a record r is the byte
// offset 6 x r from the start of the file); then the entries, each at a
// record boundary p: a length byte n, n bytes of the packed headword, the
// synonym count s, one more byte, s record numbers of the synonyms' own
// entries; the next entry starts at p + 6 x (floor(e / 6) + 1) with
// e = n + 2s + 3. Headwords are upper case and sorted in byte order; a word
// that is only a synonym has an entry with s = 0. A packed byte below 128
// is the character itself, a byte 128 + i fragment i of SynonymFragments.inc.
//
// Every read is bounded: an entry or record past the end of the file, a
// word longer than 21 characters or a count over 90 makes the look-up give
// nothing; nothing is ever read outside the file's bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

inline constexpr uint16_t kSynonymSignature = 0xFE09;
inline constexpr int kMaxSynonyms = 90;
inline constexpr size_t kMaxSynonymWordLength = 21;
inline constexpr size_t kSynonymRecordSize = 6;

// The fragment a packed byte of 128 or more stands for.
std::string_view SynonymFragment(unsigned char byte);

struct SynonymEntry {
  std::string Headword;               // unpacked, as stored (upper case)
  uint32_t Record = 0;
  int Count = 0;                      // synonym count (0: no entry found)
  std::vector<std::string> Words;     // the synonyms in the entry's order
  std::vector<uint16_t> Records;      // their record numbers
};

// The fixed part of one entry as read from the file.
struct SynonymEntryHead {
  std::string Word;
  int Count = 0;
  size_t SynonymsAt = 0;  // byte offset of the record numbers
  size_t Next = 0;        // byte offset of the next entry
};

struct SynonymReader {
  std::vector<std::string> Result;  // GetSynonyms' list
  bool Open = false;
  std::string Bytes;                // the whole file, read once
  std::array<uint16_t, 26 * 26> Index{};
  SynonymEntry Current;
  // The entries read once when the file opens, in file order, and for each
  // record the entry starting there (-1: none), so that a look-up compares
  // words without unpacking them again. Records that no entry of that walk
  // starts at are read from the bytes as they come.
  std::vector<SynonymEntryHead> Heads;
  std::vector<int32_t> HeadAt;
};

std::unique_ptr<SynonymReader> CreateSynonymReader();
void FreeSynonymReader(std::unique_ptr<SynonymReader>& reader);
// Reads the file into memory; false when it cannot be read, has no 0x1A,
// a wrong signature or a cut letter index (the reader is then closed).
bool OpenSynonymFile(SynonymReader& reader, const std::filesystem::path& fileName);
// The same on the file's bytes.
bool OpenSynonymBytes(SynonymReader& reader, std::string bytes);
void CloseSynonymFile(SynonymReader& reader);
// The entry of query (compared upper-cased) or, when the file has none,
// the last entry with synonyms read before the search stopped; an empty
// entry when nothing fits or the file's bytes are out of bounds.
// startRecord 0 starts at the letter index.
void FindSynonymEntry(SynonymReader& reader, SynonymEntry& entry, std::string_view query, uint32_t startRecord = 0);
// The synonyms of word: sorted (byte order), each once, "[" and "{" ones
// skipped, each in the case pattern of word (MatchSynonymCase).
const std::vector<std::string>& GetSynonyms(SynonymReader& reader, std::string_view word);

// target in the case pattern of word: lower case, with the positions at
// which word has an upper-case letter upper-cased; a word without
// lower-case letters gives target in upper case.
std::string MatchSynonymCase(std::string_view word, std::string_view target);

// Every entry from the first record after the letter index to the end of
// the file, headword and synonym words, in file order (a check of the whole
// file). Stops at the first entry that cannot be read.
std::vector<SynonymEntry> ReadAllSynonymEntries(const SynonymReader& reader);

}  // namespace lexi
