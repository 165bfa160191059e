#pragma once
// The coded items of the thesaurus database: index words, the pointer counts
// of an index block and synset headers. The reader learns how many bytes an
// item took by coding the decoded item again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// Index word in key form (digits and "A".."Z"): the word model on
// "/" + word + "/" with every character shifted down by 47.
std::vector<uint8_t> EncodeIndexWord(std::string_view word);
std::string DecodeIndexWord(std::span<const uint8_t> bytes);

// Pointer counts (1..127) ended by the symbol 0.
std::vector<uint8_t> EncodePointerCounts(std::span<const uint8_t> counts);
std::vector<uint8_t> DecodePointerCounts(std::span<const uint8_t> bytes, size_t maxCounts = 65535);

struct SynsetHeader {
  std::vector<uint8_t> types;  // pointer types 0..11
  std::vector<uint8_t> pairs;  // source and target word number of each pointer
};
// The types ended by 12, then two pair symbols a type; one flush. `pairs`
// must hold two values per type (std::invalid_argument otherwise).
std::vector<uint8_t> EncodeSynsetHeader(std::span<const uint8_t> types, std::span<const uint8_t> pairs);
SynsetHeader DecodeSynsetHeader(std::span<const uint8_t> bytes, size_t maxTypes = 2048);

}  // namespace lexi
