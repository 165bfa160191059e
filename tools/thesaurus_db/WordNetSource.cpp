/*
 * Parses WordNet's data.* and index.* files for the four parts of speech into a WordNetSource.
 * ReadWordNet reads each file's lines with ReadLines, skips blank lines and lines that start with
 * a space, and hands each remaining line to ParseDataLine or ParseIndexLine. Both split the line
 * with SplitSpaces and convert numbers with Number. Any exception from parsing is rethrown as a
 * runtime_error naming the path and the 1-based line number.
 */
#include "tools/thesaurus_db/WordNetSource.h"

#include <fstream>
#include <stdexcept>

namespace lexi::thesaurus_db {

namespace wordnet_source {

// Indexed by data file number, in the same order that FileOfPos returns.
constexpr const char* kFileNames[kWordNetFiles] = {"noun", "verb", "adj", "adv"};

// Satellite adjectives ("s") share the adjective file. Any other symbol gives -1, which
// ParseDataLine rejects.
int FileOfPos(const std::string& pos) {
  if (pos == "n") return 0;
  if (pos == "v") return 1;
  if (pos == "a" || pos == "s") return 2;
  if (pos == "r") return 3;
  return -1;
}

// Strips at most one trailing marker, the first that matches, so "big(a)" becomes "big".
std::string DropMarker(std::string word) {
  for (const char* marker : {"(a)", "(p)", "(ip)"})
    if (word.ends_with(marker)) return word.substr(0, word.size() - std::string(marker).size());
  return word;
}

// Requires the whole string to be consumed, so "12x" throws instead of reading 12.
uint32_t Number(const std::string& s, int base) {
  size_t used = 0;
  unsigned long v = std::stoul(s, &used, base);
  if (used != s.size()) throw std::invalid_argument(s);
  return static_cast<uint32_t>(v);
}

// Token 0 is the offset and tokens 1 and 2 are skipped. Token 3 is the hex word count, followed by
// word/lex-id pairs, so only every other token is kept. Next come a decimal pointer count and four
// tokens per pointer. Any missing token makes at() throw.
SourceSynset ParseDataLine(const std::string& line) {
  const size_t bar = line.find(" | ");
  const std::vector<std::string> t = SplitSpaces(line.substr(0, bar));
  SourceSynset s;
  s.offset = Number(t.at(0), 10);
  size_t i = 3;
  const uint32_t wordCount = Number(t.at(i++), 16);
  for (uint32_t w = 0; w < wordCount; ++w, i += 2) s.members.push_back(DropMarker(t.at(i)));
  const uint32_t pointerCount = Number(t.at(i++), 10);
  for (uint32_t p = 0; p < pointerCount; ++p, i += 4) {
    SourcePointer ptr;
    ptr.symbol = t.at(i);
    ptr.target = Number(t.at(i + 1), 10);
    ptr.file = FileOfPos(t.at(i + 2));
    const uint32_t pair = Number(t.at(i + 3), 16);
    // The pair must be exactly four hex digits: "0102" gives sourceWord 1 and targetWord 2.
    if (ptr.file < 0 || t.at(i + 3).size() != 4) throw std::invalid_argument("pointer");
    ptr.sourceWord = static_cast<uint8_t>(pair >> 8);
    ptr.targetWord = static_cast<uint8_t>(pair & 0xFF);
    s.pointers.push_back(std::move(ptr));
  }
  // Without " | ", substr(0, npos) took the whole line and the gloss stays empty.
  if (bar != std::string::npos) {
    s.gloss = line.substr(bar + 3);
    while (!s.gloss.empty() && (s.gloss.back() == ' ' || s.gloss.back() == '\r')) s.gloss.pop_back();
  }
  return s;
}

// The synset offsets are the last synsetCount tokens: 9 tokens with a count of 2 gives tokens 7
// and 8.
SourceLemma ParseIndexLine(const std::string& line) {
  const std::vector<std::string> t = SplitSpaces(line);
  SourceLemma l;
  l.lemma = t.at(0);
  const uint32_t synsetCount = Number(t.at(2), 10);
  // Keeps t.size() - synsetCount from wrapping around.
  if (synsetCount > t.size()) throw std::invalid_argument("synset count");
  for (size_t i = t.size() - synsetCount; i < t.size(); ++i) l.offsets.push_back(Number(t[i], 10));
  return l;
}

}  // namespace wordnet_source

// Binary mode keeps any "\r", which ParseDataLine trims from glosses.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs of spaces yield no empty parts, and an empty line gives an empty vector.
std::vector<std::string> SplitSpaces(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    if (end > start) parts.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

WordNetSource ReadWordNet(const std::filesystem::path& dir) {
  WordNetSource source;
  for (int f = 0; f < kWordNetFiles; ++f) {
    for (const char* kind : {"data.", "index."}) {
      const std::filesystem::path path = dir / (std::string(kind) + wordnet_source::kFileNames[f]);
      const std::vector<std::string> lines = ReadLines(path);
      for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty() || lines[n][0] == ' ') continue;  // the licence header
        try {
          if (kind[0] == 'd')
            source.synsets[static_cast<size_t>(f)].push_back(wordnet_source::ParseDataLine(lines[n]));
          else
            source.lemmas[static_cast<size_t>(f)].push_back(wordnet_source::ParseIndexLine(lines[n]));
        } catch (const std::exception&) {
          throw std::runtime_error(path.string() + " line " + std::to_string(n + 1) + " is malformed");
        }
      }
    }
  }
  return source;
}

}  // namespace lexi::thesaurus_db
