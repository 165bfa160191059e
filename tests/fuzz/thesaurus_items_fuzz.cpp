// Fuzz target: the thesaurus decoders on arbitrary bytes. Index words,
// pointer counts and synset headers decode within bounds, and whatever they
// decode codes again to bytes that decode to the same item. Packed synset
// texts unpack within 3000 characters and pack back to the same text.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh thesaurus_items 180 thesaurus/ArithCoder.cpp thesaurus/ThesaurusItems.cpp thesaurus/ThesaurusModels.cpp thesaurus/SynsetText.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "thesaurus/SynsetText.h"
#include "thesaurus/ThesaurusItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  std::string word = lexi::DecodeIndexWord(in);
  if (word.size() > 255 || lexi::DecodeIndexWord(lexi::EncodeIndexWord(word)) != word) std::abort();

  std::vector<uint8_t> counts = lexi::DecodePointerCounts(in, 512);
  if (counts.size() > 512 || lexi::DecodePointerCounts(lexi::EncodePointerCounts(counts), 512) != counts) std::abort();

  lexi::SynsetHeader h = lexi::DecodeSynsetHeader(in, 256);
  if (h.types.size() > 256 || h.pairs.size() != 2 * h.types.size()) std::abort();
  lexi::SynsetHeader again = lexi::DecodeSynsetHeader(lexi::EncodeSynsetHeader(h.types, h.pairs), 256);
  if (again.types != h.types || again.pairs != h.pairs) std::abort();

  std::string text = lexi::UnpackSynsetString(in);
  if (text.size() > lexi::kMaxSynsetText) std::abort();
  // The packer writes "_" as a space and "`" as an apostrophe.
  std::string expected = text;
  for (char& c : expected) c = c == '_' ? ' ' : c == '`' ? '\'' : c;
  if (lexi::UnpackSynsetString(lexi::PackSynsetString(text)) != expected) std::abort();
  return 0;
}
