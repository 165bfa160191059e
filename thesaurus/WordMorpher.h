#pragma once
// English base forms and inflections for the thesaurus lookup: three
// exception lists, the adjectives that take -er/-est, the verbs that double
// their final consonant, and suffix rules for everything else.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lexi {

// Form codes of an inflected word.
enum WordForm : int {
  kFormNone = 0,
  kFormPlural = 1,
  kFormThirdPerson = 2,
  kFormPast = 3,
  kFormPastParticiple = 4,
  kFormPresentParticiple = 5,
  kFormComparative = 6,
  kFormSuperlative = 7,
};

// Upper case, letters and digits only ("don't" -> DONT, "New York" -> NEWYORK).
std::string NormalizeLookupWord(std::string_view word);

class TWordMorpher {
 public:
  TWordMorpher() = default;
  // The five lists, each starting with a CR. Exception records are a CR and
  // comma-separated fields (the base first); the suffix adjectives (stems)
  // and the doubling verbs are each enclosed in CRs. Nouns are upper case as
  // written; verbs and adjectives are in key form.
  TWordMorpher(std::string nounExceptions, std::string verbExceptions, std::string adjectiveExceptions,
               std::string suffixAdjectives, std::string doublingVerbs);

  const std::string& NounExceptions() const { return lists_[0]; }
  const std::string& VerbExceptions() const { return lists_[1]; }
  const std::string& AdjectiveExceptions() const { return lists_[2]; }
  const std::string& SuffixAdjectives() const { return lists_[3]; }
  const std::string& DoublingVerbs() const { return lists_[4]; }

  // Reads the five strings from `stream` (each a 32-bit little-endian length
  // and its bytes) and advances it past them. A length beyond the bytes left
  // throws EWWError.
  static TWordMorpher Create(std::string_view& stream);
  // The inverse of Create: appends the five strings to `stream`.
  void SaveToStream(std::string& stream) const;

  // Adds the bases of the records of exception list `listNumber` (0 nouns,
  // 1 verbs, 2 adjectives) that hold `word` as a form (a whole field after
  // the base); returns the field number of the last such occurrence (1 =
  // first form), 0 when none.
  int FindInExceptionList(std::string_view word, std::vector<std::string>& list, int listNumber) const;

  // Candidate base forms (upper case) appended to `list`; each returns the
  // list's count, and the verb and adjective routines set the word's form.
  int NounBaseForms(std::string_view word, std::vector<std::string>& list) const;
  int VerbBaseForms(std::string_view word, std::vector<std::string>& list, int& form) const;
  int AdjectiveBaseForms(std::string_view word, std::vector<std::string>& list, int& form) const;

  // The word in the given form; empty when it has none.
  std::string InflectWord(std::string_view word, int form) const;
  std::string InflectNoun(std::string_view word) const;
  std::string InflectVerb(std::string_view word, int form) const;
  std::string InflectAdjective(std::string_view word, int form) const;
  // Each word replaced by its form, or followed by "*" when it has none.
  void InflectList(std::vector<std::string>& list, int form) const;

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
  struct FormAt {
    uint32_t record;  // index into ExceptionIndex::records
    uint32_t field;   // 1 = the first form
  };
  // One exception list taken apart once, so that a lookup is a hash probe
  // instead of a scan of the whole list.
  struct ExceptionIndex {
    std::vector<std::vector<std::string>> records;  // the fields of each record, in list order
    // Each form (a field after the base) with every place it holds, in list order.
    std::unordered_map<std::string, std::vector<FormAt>, TextHash, std::equal_to<>> forms;
    // Each base with the first record that starts with it and has a form field.
    std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> firstRecord;
  };

  std::array<std::string, 5> lists_;
  std::array<ExceptionIndex, 3> exceptions_;
  TextSet suffixAdjectives_, doublingVerbs_;

  void BuildIndex();
  // The fields of the first record whose base is `base`; null when none.
  const std::vector<std::string>* ExceptionRecord(int listNumber, std::string_view base) const;
  void AddRegularVerbCandidate(const std::string& candidate, const std::string& key,
                               std::vector<std::string>& list) const;
};

}  // namespace lexi
