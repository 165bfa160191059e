// Fuzz target: the thesaurus database reader on arbitrary files. Loading the
// index, looking words up, decoding an index block and reading a synset
// record either succeed or throw EWWError; they never read out of bounds.
//
// The corpus holds a database generated from the test fixture
// (tests/thesaurus/data/wordnet) and pieces of it.
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh thesaurus_database 180 thesaurus/*.cpp platform/TextFile.cpp platform/AtomicFile.cpp
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "thesaurus/WWDatabase.h"
#include "thesaurus/WWError.h"

namespace thesaurus_database_fuzz {

class MemoryFile : public lexi::WWFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset >= bytes_.size()) return 0;
    const size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
    if (n == 0) return 0;  // memcpy may not be given a null buffer, even for no bytes
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace thesaurus_database_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  lexi::TWWDatabase db("fuzz.WWD", [in](const std::filesystem::path&) {
    return std::make_unique<thesaurus_database_fuzz::MemoryFile>(in);
  });
  try {
    for (const char* word : {"dog", "dogs", "city", "went", "better", "new york", "axes"}) db.Lookup(word);
    const auto& t = db.Trailer();
    for (uint32_t offset : {0u, t.boundaries[0], t.boundaries[1], t.boundaries[2]}) db.ReadSynset(offset);
  } catch (const lexi::EWWError&) {
  }
  if (size >= 2) {
    try {
      lexi::TIndexDiskRec block;
      block.Decode(static_cast<uint16_t>(data[0] | (data[1] << 8)), in.subspan(2));
    } catch (const lexi::EWWError&) {
    }
  }
  try {
    lexi::TSynset s;
    s.LoadFromStream(in);
  } catch (const lexi::EWWError&) {
  }
  return 0;
}
