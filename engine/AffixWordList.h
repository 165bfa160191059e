#pragma once
// The word list of a hunspell dictionary: its stems and every form its
// ".aff" prefix and suffix rules make (conditions, strip and add strings,
// cross products of a prefix and a suffix), in cp1252, lower case, sorted
// and each once, so that the words beginning with a prefix are one binary
// search. Compound rules are not expanded and stems allowed only inside
// compounds (ONLYINCOMPOUND), stems that need an affix (NEEDAFFIX) and
// forbidden words are not listed; words cp1252 cannot hold are left out.
//
// The reader is bounded like every reader of outside files: a malformed
// rule or line throws AffixFileError naming the file and the line.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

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
