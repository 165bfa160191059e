#pragma once
// The thesaurus database: synset records, the word index with its
// directory, the morphology lists and a 40-byte trailer, read from one file
// that is opened for each lookup and closed at its end.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "thesaurus/IndexLookup.h"
#include "thesaurus/Synset.h"
#include "thesaurus/WWFile.h"
#include "thesaurus/WordMorpher.h"

namespace lexi {

// The database file in the program folder's "Proof" folder, found
// regardless of letter case (as spelled here when it is missing).
std::filesystem::path ThesaurusDatabaseFile(const std::filesystem::path& programFolder);

inline constexpr size_t kTrailerSize = 40;
inline constexpr int kSectionCount = 8;

struct WWTrailer {
  uint32_t indexOffset = 0;
  uint32_t directoryOffset = 0;
  std::array<uint32_t, kSectionCount> boundaries{};
};

class TAbsWWDatabase {
 public:
  virtual ~TAbsWWDatabase() = default;
  virtual void Lookup(std::string_view word) = 0;
  virtual TWordLookup& Results() = 0;
};

class TWWDatabase : public TAbsWWDatabase {
 public:
  explicit TWWDatabase(std::filesystem::path fileName, WWFileOpener opener = OpenWWFile);

  // Throws EWWError "Cannot change open database file" while it is open.
  void SetFileName(std::filesystem::path fileName);
  const std::filesystem::path& FileName() const { return fileName_; }

  void Open();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Reads the trailer, the directory and the morphology lists, once.
  void LoadIndex();
  // Fills the result list with the synsets of the word and of its base
  // forms; an empty word only loads the index.
  void Lookup(std::string_view word) override;
  TWordLookup& Results() override { return results_; }

  int SectionOf(int64_t offset) const;
  std::unique_ptr<TSynset> ReadSynset(int64_t offset);
  void AddIndexEntry(TIndexRec& entry, unsigned posSet);

  bool UseMorphology = true;
  bool InflectResults = true;

  // For the index: `length` bytes of the index area at `offset` from its start.
  std::vector<uint8_t> ReadIndexBytes(uint32_t offset, uint32_t length);
  const TWordMorpher& Morpher() const { return morpher_; }
  const WWTrailer& Trailer() const { return trailer_; }
  TIndexLookup* Index() { return index_.get(); }
  // Throws EWWError naming the fault and the file.
  [[noreturn]] void Fault(const std::string& what) const;

 private:
  void ReadIndex(TIndexLookup& index);

  std::filesystem::path fileName_;
  WWFileOpener opener_;
  int openCount_ = 0;
  std::unique_ptr<WWFile> file_;
  std::string key_;
  std::unique_ptr<TIndexLookup> index_;
  TWordLookup results_;
  TWordMorpher morpher_;
  WWTrailer trailer_;
};

}  // namespace lexi
