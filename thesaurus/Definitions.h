#pragma once
// What the definitions window shows, without the window: the line of a
// sense, the word list a text asks for, the captions its callers set and
// where the window goes when it is first shown.
#include <string>
#include <string_view>

#include "thesaurus/Synset.h"

namespace lexi {

// The window's captions: a word's senses, or a category's description.
inline constexpr std::string_view kWordDefinitionCaption = " WordNet definition(s) of ";
inline constexpr std::string_view kCategoryDefinitionCaption = " Definition of category ";

// " (noun) " ... " (interjection) " for parts of speech 0 to 7; empty for
// any other value.
std::string_view PartOfSpeechText(int partOfSpeech);

// One sense: the matched member in upper case (the code page's map), the
// part of speech, " - " and the gloss.
std::string DefinitionLine(const TSynset& synset);

// The word list a text asks for. A dictionary entry keeps only what comes
// before its first "(" (its weight in brackets), trimmed of spaces. A text
// with "*" is a pattern: every space, "*" and "?" at its end goes and the
// rest is the prefix of the words to list; otherwise the text is the one
// word of the list.
struct WordListRequest {
  std::string Text;  // the word, or the prefix of a pattern
  bool Pattern = false;
};
WordListRequest ParseWordListText(std::string_view text);

// A dictionary entry's first word: its text up to the first space.
std::string EntryFirstWord(std::string_view entry);

// The first showing: the top edge at 20 pixels, the width 70 % of the
// screen's width and the left edge at 15 % of it, both rounded.
struct FirstActivationPlace {
  int Left = 0;
  int Top = 20;
  int Width = 0;
};
FirstActivationPlace DefWindowFirstPlace(int screenWidth);

}  // namespace lexi
