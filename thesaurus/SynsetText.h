#pragma once
// Synset texts (member words and gloss) packed with single-byte fragment
// codes. Unpacked, a text holds the members separated by spaces (";" in
// place of a term's inner spaces), then " ;", the gloss and one space.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

inline constexpr size_t kMaxSynsetText = 3000;

// Expands a packed text up to its terminating zero byte, or up to the end of
// `bytes` when no zero comes first. "/" writes the next byte literally; a "/"
// right before the end writes nothing. At most kMaxSynsetText characters.
std::string UnpackSynsetString(std::span<const uint8_t> bytes);

// The writer's side: escapes the text, then replaces fragments by their
// codes, word by word and table by table. The result ends with a zero byte.
// A text holding a zero byte throws std::invalid_argument.
std::vector<uint8_t> PackSynsetString(std::string_view text);

}  // namespace lexi
