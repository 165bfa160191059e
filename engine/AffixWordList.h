#pragma once
// The word list of a hunspell dictionary: its stems and every form its
// ".aff" prefix and suffix rules make (conditions, strip and add strings,
// cross products of a prefix and a suffix, flags given through an alias
// table (AF), continuation classes: a second suffix, prefixes a suffix
// names, suffixes a prefix names), in cp1252, lower case, sorted and each
// once, so that the words beginning with a prefix are one binary search.
// Compound rules are not expanded and stems allowed only inside compounds
// (ONLYINCOMPOUND), stems and affixed forms that need an affix (NEEDAFFIX)
// and forbidden words are not listed; words cp1252 cannot hold are left
// out.
//
// The reader is bounded like every reader of outside files: a malformed
// rule or line throws AffixFileError naming the file and the line.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// The encodings of hunspell dictionaries whose text this side can hold:
// UTF-8, ISO8859-1 (hunspell's default when the ".aff" sets none) and
// cp1252. A dictionary in any other encoding is not used.
enum class DictionaryEncoding { Utf8, Latin1, Cp1252, Other };
// The encoding a ".aff" names with SET, the name compared as hunspell does
// (letter case and punctuation aside).
DictionaryEncoding DictionaryEncodingOf(std::string_view setName);
// cp1252 text in the dictionary's encoding; nothing when it cannot hold it.
std::optional<std::string> ToDictionaryText(DictionaryEncoding encoding, std::string_view cp);
// The dictionary's text in cp1252; nothing when cp1252 cannot hold it.
std::optional<std::string> FromDictionaryText(DictionaryEncoding encoding, std::string_view text);

class AffixFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AffixWordList {
 public:
  // Reads aff and dic; throws AffixFileError.
  static AffixWordList Build(const std::filesystem::path& aff, const std::filesystem::path& dic);

  // The words that begin with prefix (given in lower case), in order.
  std::vector<std::string> WordsWithPrefix(std::string_view lowerPrefix) const;
  const std::vector<std::string>& Words() const { return words_; }

 private:
  std::vector<std::string> words_;
};

}  // namespace lexi
