#pragma once
// Cutting a keyword's context at the nearest boundary: the left context
// keeps what follows its last boundary, the right context what precedes its
// first one. A boundary is one of a set of end characters followed by a
// given text (a space after ".?!" for sentences, which a line end stands
// for as well; nothing after a line feed or "/"), unless the character is a period that does not end a sentence
// (an initial, or a period followed by a lower-case word).
//
// Positions are 1-based, as the callers count them. A position before the
// text or past its end is never read and counts as "not a letter", so "J."
// at the very start of a text is an initial.
#include <string>
#include <string_view>

namespace lexi {

class Tokenizer;

// True when the character at pos does not end a sentence although it may
// look so: a period after a single letter (an initial), or a period followed
// by a space or a line end and a character that the tokenizer's case
// normalisation changes (a lower-case letter when the analysis is not case
// sensitive). The text is read as if two spaces followed it.
bool IsAbbreviationPoint(std::string_view text, size_t pos, const Tokenizer& words);

// The text after its last boundary (the whole text when it has none), with
// leading and trailing spaces removed. The last character is never a
// boundary.
std::string TrimToSentenceStart(std::string_view text, std::string_view endChars, std::string_view follow,
                                const Tokenizer& words);

// The text before its first boundary, with leading and trailing spaces
// removed. With a follow text the end character stays, without one it goes.
// The last character is never a boundary.
std::string TrimToSentenceEnd(std::string_view text, std::string_view endChars, std::string_view follow,
                              const Tokenizer& words);

// s with every occurrence of find replaced, searching again after each
// replacement from the first place where a new occurrence can start, so
// that replacing "  " by " " collapses every run of spaces. An empty find
// changes nothing. Throws std::invalid_argument (nothing replaced) when the
// replacement contains find: the replacing would never end.
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement);

}  // namespace lexi
