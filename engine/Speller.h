#pragma once
// The spell checker: hunspell dictionaries of the program's "Proof" folder
// as main dictionaries, the custom dictionary "CUSTOM.DIC" (a plain cp1252
// file of one word per line) and the two ignore options. Text is cp1252 on
// this side and crosses to each dictionary's own encoding inside.
//
// A main dictionary is a ".dic" file with the ".aff" of the same name
// beside it (both found regardless of letter case); a name ending in
// ".adm" names the ".dic" of the same base name. Dictionaries and their
// word lists are opened once per file for the life of the Speller, so a
// later ConfigureSpeller with the same files costs almost nothing.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/UiServices.h"

namespace lexi {

inline constexpr std::string_view kDefaultSpellingDictionary = "American.adm";
inline constexpr std::string_view kCustomDictionary = "PROOF\\CUSTOM.DIC";
inline constexpr std::string_view kDictNotFoundText = "dictionary file not found!";

// What became of a main dictionary: added, its files missing or unreadable,
// or refused (its encoding is not one this side can hold; a message said so).
enum class DictionaryOpen { Added, NotFound, Refused };

// What ConfigureSpeller reads from the options.
struct SpellerSetup {
  std::filesystem::path ProgramFolder;
  std::vector<std::string> DictionaryList;  // the ticked items, in order
  bool IgnoreUppercase = false;
  bool IgnoreNumbers = false;
};

// The names of the ".dic" files of folder that have their ".aff" beside
// them, in byte order (the items of "Active spell checking dictionaries:").
std::vector<std::string> SpellingDictionaryNames(const std::filesystem::path& proofFolder);

class Speller {
 public:
  Speller();
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // The word test: a main dictionary or the custom dictionary knows word,
  // or one of the ignore options skips it.
  bool IsKnown(std::string_view word) const;
  // "Ignore words containing numbers" is on.
  bool IgnoresNumbers() const { return ignoreNumbers_; }
  // hunspell's suggestions from the main dictionaries in order, each once,
  // only those cp1252 can hold.
  std::vector<std::string> Suggest(std::string_view word) const;
  // Appends word to "CUSTOM.DIC" as the file is now, unless it holds it
  // already (the whole file written beside it and renamed over it); known
  // at once, and so are the file's other words. False, after a message naming the
  // file, when it cannot be written (the file is left as it was).
  bool AddWord(std::string_view word, UiServices& ui);
  // The upper-case words of the first main dictionary that begin with
  // prefix (compared in lower case); nothing for fewer than 2 characters or
  // a dictionary whose word list could not be read.
  void GetPrefixWords(std::string_view prefix, std::vector<std::string>& list) const;

  // The dictionaries in use, for tests and the window.
  std::vector<std::filesystem::path> MainDictionaries() const;
  const std::filesystem::path& CustomFile() const { return customFile_; }

  // The steps of ConfigureSpeller (the free function below).
  void RemoveMainDictionaries();
  void SetCustomDictionary(const std::filesystem::path& file, UiServices& ui);
  // Opens the ".dic" named by item in proofFolder and its ".aff".
  DictionaryOpen AddMainDictionary(const std::filesystem::path& proofFolder, std::string_view item, UiServices& ui);
  void SetOptions(bool ignoreUppercase, bool ignoreNumbers);

 private:
  struct Opened;
  std::map<std::filesystem::path, std::unique_ptr<Opened>> cache_;  // .dic path -> its dictionary
  std::vector<Opened*> main_;
  std::filesystem::path customFile_;
  std::vector<std::string> customLines_;
  std::unordered_set<std::string> customWords_;
  bool ignoreUppercase_ = false;
  bool ignoreNumbers_ = false;
};

// Sets the speller up from the options: the main dictionaries removed, the
// custom dictionary added, each ticked dictionary added in order (a missing
// one: a beep, the notice with item + " dictionary file not found!", result
// and ok false), "American.adm" when none was added, the two options.
bool ConfigureSpeller(Speller& spell, const SpellerSetup& setup, UiServices& ui, bool& ok);
inline void GetPrefixWords(const Speller& spell, std::string_view prefix, std::vector<std::string>& list) {
  spell.GetPrefixWords(prefix, list);
}

}  // namespace lexi
