#include "engine/ContextBoundaries.h"

#include <stdexcept>

#include "engine/Tokenizer.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"

namespace lexi {
namespace context_boundaries {

// The character at 1-based pos of text followed by two spaces; 0 outside.
unsigned char CharAt(std::string_view text, size_t pos) {
  if (pos == 0) return 0;
  if (pos <= text.size()) return static_cast<unsigned char>(text[pos - 1]);
  if (pos <= text.size() + 2) return ' ';
  return 0;
}

bool IsLetterAt(std::string_view text, size_t pos) {
  const unsigned char c = CharAt(text, pos);
  return c != 0 && cp1252::IsLetter(c);
}

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// Whether the text after 1-based position i begins with follow. A line end
// stands for the single space of a sentence end, as it does for the
// tokenizer: a text with one sentence a line has its sentences cut apart.
bool FollowsAt(std::string_view text, size_t i, std::string_view follow) {
  if (follow == " " && IsLineEnd(CharAt(text, i + 1))) return true;
  return text.substr(i, follow.size()) == follow;
}

// Whether the 1-based position i of text is a boundary.
bool IsBoundary(std::string_view text, size_t i, std::string_view endChars, std::string_view follow,
                const Tokenizer& words) {
  const char c = text[i - 1];
  if (endChars.find(c) == std::string_view::npos) return false;
  if (!FollowsAt(text, i, follow)) return false;
  return !IsAbbreviationPoint(text, i, words);
}

}  // namespace context_boundaries

bool IsAbbreviationPoint(std::string_view text, size_t pos, const Tokenizer& words) {
  using namespace context_boundaries;
  if (pos == 0 || pos > text.size() || text[pos - 1] != '.') return false;
  if (IsLetterAt(text, pos - 1) && !IsLetterAt(text, pos - 2)) return true;
  // The character after the space, or after the line end (CR LF as one).
  size_t after = pos + 2;
  const unsigned char gap = CharAt(text, pos + 1);
  if (gap == '\r' && CharAt(text, pos + 2) == '\n') ++after;
  if (gap != ' ' && !IsLineEnd(gap)) return false;
  const unsigned char next = CharAt(text, after);
  return next != 0 && words.NormalizeCaseChar(next) != next;
}

std::string TrimToSentenceStart(std::string_view text, std::string_view endChars, std::string_view follow,
                                const Tokenizer& words) {
  const std::string t = std::string(text) + ' ';
  for (size_t a = t.size() - 1; a >= 1; --a) {
    if (context_boundaries::IsBoundary(t, a, endChars, follow, words))
      return TrimSpaces(std::string_view(t).substr(a));
  }
  return TrimSpaces(t);
}

std::string TrimToSentenceEnd(std::string_view text, std::string_view endChars, std::string_view follow,
                              const Tokenizer& words) {
  for (size_t i = 1; i + 1 <= text.size() && i < text.size(); ++i) {
    if (context_boundaries::IsBoundary(text, i, endChars, follow, words))
      return TrimSpaces(text.substr(0, follow.empty() ? i - 1 : i));
  }
  return TrimSpaces(text);
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
  std::string out(s);
  if (find.empty()) return out;
  if (replacement.find(find) != std::string_view::npos)
    throw std::invalid_argument("The replacement \"" + std::string(replacement) + "\" contains the text to replace \"" +
                                std::string(find) + "\".");
  size_t from = 0;
  for (;;) {
    const size_t p = out.find(find, from);
    if (p == std::string::npos) return out;
    out.replace(p, find.size(), replacement);
    // No occurrence starts before p; a new one must overlap the replacement.
    from = p >= find.size() - 1 ? p - (find.size() - 1) : 0;
  }
}

}  // namespace lexi
