/*
 * Builds a definition line, reads which word list a text asks for, and places the definitions
 * window from the screen width.
 */
#include "thesaurus/Definitions.h"

#include <array>

#include "platform/Cp1252.h"

namespace lexi {

namespace definitions_impl {

constexpr std::array<std::string_view, 8> kPartOfSpeechTexts{
    " (noun) ",        " (verb) ",        " (adjective) ", " (adverb) ",
    " (preposition) ", " (conjunction) ", " (pronoun) ",   " (interjection) "};

std::string_view TrimmedSpaces(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace definitions_impl

std::string_view PartOfSpeechText(int partOfSpeech) {
  if (partOfSpeech < 0 || partOfSpeech >= static_cast<int>(definitions_impl::kPartOfSpeechTexts.size())) return {};
  return definitions_impl::kPartOfSpeechTexts[static_cast<size_t>(partOfSpeech)];
}

std::string DefinitionLine(const TSynset& synset) {
  std::string line = cp1252::ToUpper(synset.Word);
  // Example: member "dog", part of speech 0 and gloss "a pet" give "DOG (noun)  - a pet", with two
  // spaces before the dash; a part of speech outside 0..7 adds nothing.
  line += PartOfSpeechText(synset.PartOfSpeech);
  line += " - ";
  line += synset.Gloss;
  return line;
}

WordListRequest ParseWordListText(std::string_view text) {
  if (const size_t bracket = text.find('('); bracket != std::string_view::npos)
    text = definitions_impl::TrimmedSpaces(text.substr(0, bracket));
  WordListRequest r;
  if (text.find('*') == std::string_view::npos) {
    r.Text = std::string(text);
    return r;
  }
  // Only the trailing run goes: "ca* ?" gives the prefix "ca", "c*t" stays whole, and "**" gives
  // an empty prefix that is still a pattern.
  const size_t last = text.find_last_not_of(" *?");
  r.Text = std::string(last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1));
  r.Pattern = true;
  return r;
}

std::string EntryFirstWord(std::string_view entry) { return std::string(entry.substr(0, entry.find(' '))); }

FirstActivationPlace DefWindowFirstPlace(int screenWidth) {
  FirstActivationPlace p;
  // Whole numbers: 0.7 and 0.15 are not exact in binary, so a share that
  // ends in a half would be rounded down.
  p.Width = (screenWidth * 70 + 50) / 100;
  // Example: 1366 pixels give width 956 and left 205.
  p.Left = (screenWidth * 15 + 50) / 100;
  return p;
}

}  // namespace lexi
