#pragma once
// WordNet's dict files as the thesaurus database generator reads them: the
// synsets of data.noun/verb/adj/adv and the lemmas of index.*.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lexi::thesaurus_db {

inline constexpr int kWordNetFiles = 4;  // noun, verb, adj (with satellites), adv

struct SourcePointer {
  std::string symbol;
  int file = 0;          // the target's data file 0..3
  uint32_t target = 0;   // the target's offset in that file
  uint8_t sourceWord = 0;
  uint8_t targetWord = 0;
};

struct SourceSynset {
  uint32_t offset = 0;  // in its data file
  std::vector<std::string> members;  // as in the file, "_" included, markers dropped
  std::vector<SourcePointer> pointers;
  std::string gloss;
};

struct SourceLemma {
  std::string lemma;
  std::vector<uint32_t> offsets;  // sense order, in the data file of `file`
};

struct WordNetSource {
  std::array<std::vector<SourceSynset>, kWordNetFiles> synsets;
  std::array<std::vector<SourceLemma>, kWordNetFiles> lemmas;
};

// Reads data.* and index.* of `dir`; a malformed line throws
// std::runtime_error naming the file and line.
WordNetSource ReadWordNet(const std::filesystem::path& dir);

// The lines of a text file; throws std::runtime_error when it cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// A line split at single spaces.
std::vector<std::string> SplitSpaces(const std::string& line);

}  // namespace lexi::thesaurus_db
