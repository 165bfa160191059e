#pragma once
// English base forms and inflections for the thesaurus lookup: three
// exception lists, the adjectives that take -er/-est, the verbs that double
// their final consonant, and suffix rules for everything else.
#include <cstdint>
#include <string>
#include <string_view>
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
  // The five lists, each starting with a CR. Exception records are a CR and
  // comma-separated fields (the base first); the suffix adjectives (stems)
  // and the doubling verbs are each enclosed in CRs. Nouns are upper case as
  // written; verbs and adjectives are in key form.
  std::string NounExceptions, VerbExceptions, AdjectiveExceptions, SuffixAdjectives, DoublingVerbs;

  // Reads the five strings from `stream` (each a 32-bit little-endian length
  // and its bytes) and advances it past them. A length beyond the bytes left
  // throws EWWError.
  static TWordMorpher Create(std::string_view& stream);
  // The inverse of Create: appends the five strings to `stream`.
  void SaveToStream(std::string& stream) const;

  // Adds the bases of the records of exception list `listNumber` (0 nouns,
  // 1 verbs, 2 adjectives) that hold `word` as a form; returns the field
  // number of the last such occurrence (1 = first form), 0 when none.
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
  const std::string& ExceptionList(int listNumber) const;
  // The fields of the record whose base is `base`; empty when none.
  std::vector<std::string> ExceptionRecord(const std::string& list, std::string_view base) const;
  static bool Enclosed(const std::string& list, std::string_view word);
  void AddRegularVerbCandidate(const std::string& candidate, const std::string& key,
                               std::vector<std::string>& list) const;
};

}  // namespace lexi
