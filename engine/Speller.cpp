/*
 * Wraps hunspell dictionaries and a custom word file behind a cp1252 word test. AddMainDictionary
 * opens each .dic/.aff pair once into cache_, keyed by the .dic path, while main_ holds pointers
 * into the cache in the order the dictionaries were added. RemoveMainDictionaries clears only
 * main_, so opened dictionaries survive reconfiguration. IsKnown checks the ignore options, then
 * the custom words, then each main dictionary in its own encoding. ConfigureSpeller runs the setup
 * steps in their required order.
 */
#include "engine/Speller.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <fstream>
#include <optional>

#include "engine/AffixWordList.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace lexi {
namespace fs = std::filesystem;

// One opened .dic/.aff pair, owned by cache_ and pointed to from main_; the paths are kept for the
// later word-list build and for MainDictionaries.
struct Speller::Opened {
  std::unique_ptr<Hunspell> spell;
  DictionaryEncoding encoding = DictionaryEncoding::Latin1;
  // The word list for prefix words, made on first use; failed: its reader
  // reported an error and the dictionary lists no prefix words.
  std::optional<AffixWordList> words;
  // Set once a build failed, so later AddMainDictionary calls neither retry the build nor show its
  // error again.
  bool wordsFailed = false;
  fs::path dic, aff;

  // Nothing when the dictionary's encoding cannot hold the word.
  std::optional<std::string> In(std::string_view cp) const { return ToDictionaryText(encoding, cp); }
  // Nothing when cp1252 cannot hold the word.
  std::optional<std::string> Out(const std::string& s) const { return FromDictionaryText(encoding, s); }
};

namespace {

bool EndsWithNoCase(const std::string& s, std::string_view ext) {
  // Only the tail is lower-cased, so ext must be passed in lower case: "Eng.DIC" matches ".dic".
  return s.size() >= ext.size() && cp1252::ToLower(s.substr(s.size() - ext.size())) == ext;
}

// A file that exists may still be unreadable; hunspell would then take it
// as an empty dictionary that rejects every word.
bool Readable(const fs::path& file) { return !fs::is_directory(file) && std::ifstream(file, std::ios::binary).is_open(); }

}  // namespace

std::vector<std::string> SpellingDictionaryNames(const fs::path& proofFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(proofFolder, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !EndsWithNoCase(name, ".dic")) continue;
    // The four characters stripped are the ".dic" just matched; the name is converted from UTF-8
    // to cp1252 before the byte-order sort.
    if (FindPathNoCase(proofFolder, name.substr(0, name.size() - 4) + ".aff")) names.push_back(cp1252::FromUtf8(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Speller::Speller() = default;
Speller::~Speller() = default;

// Only the pointers go; cache_ keeps the hunspell objects and word lists for a later
// AddMainDictionary.
void Speller::RemoveMainDictionaries() { main_.clear(); }

void Speller::SetOptions(bool ignoreUppercase, bool ignoreNumbers) {
  ignoreUppercase_ = ignoreUppercase;
  ignoreNumbers_ = ignoreNumbers;
}

void Speller::SetCustomDictionary(const fs::path& file, UiServices& ui) {
  // The path is kept even when the file is missing, so AddWord can still create it.
  customFile_ = file;
  customLines_.clear();
  customWords_.clear();
  std::error_code ec;
  if (!fs::exists(file, ec)) return;  // a missing file is an empty dictionary
  try {
    customLines_ = SplitLines(ReadFileBytes(file));
    // A read error and a directory path both end with no custom words and one message.
    if (fs::is_directory(file)) throw FileError("not a file");
  } catch (const FileError&) {
    customLines_.clear();
    ui.ShowError("Cannot read the custom dictionary " + cp1252::FromUtf8(file.string()) + ".");
    return;
  }
  for (const std::string& w : customLines_)
    if (!w.empty()) customWords_.insert(w);
}

DictionaryOpen Speller::AddMainDictionary(const fs::path& proofFolder, std::string_view item, UiServices& ui) {
  std::string name = cp1252::ToUtf8(item);
  // For example "British.adm" is looked up as "British.dic"; an item with any other ending than
  // ".dic" is then refused.
  if (EndsWithNoCase(name, ".adm")) name = name.substr(0, name.size() - 4) + ".dic";
  const auto dic = FindPathNoCase(proofFolder, name);
  if (!dic || !EndsWithNoCase(name, ".dic")) return DictionaryOpen::NotFound;
  const std::string base = dic->filename().string();
  const auto aff = FindPathNoCase(proofFolder, base.substr(0, base.size() - 4) + ".aff");
  if (!aff || !Readable(*dic) || !Readable(*aff)) return DictionaryOpen::NotFound;
  auto it = cache_.find(*dic);
  if (it == cache_.end()) {
    auto d = std::make_unique<Opened>();
    d->dic = *dic;
    d->aff = *aff;
    d->spell = std::make_unique<Hunspell>(aff->c_str(), dic->c_str());
    const std::string& set = d->spell->get_dict_encoding();
    d->encoding = DictionaryEncodingOf(set);
    // The refused dictionary is not cached, so naming it again reopens the files and shows the
    // message again.
    if (d->encoding == DictionaryEncoding::Other) {
      ui.ShowError(cp1252::FromUtf8(base) + ": dictionaries in the encoding " + cp1252::FromUtf8(set) +
                   " are not supported.");
      return DictionaryOpen::Refused;
    }
    it = cache_.emplace(*dic, std::move(d)).first;
  }
  Opened* slot = it->second.get();
  // A dictionary ticked twice is added once and still reports Added.
  if (std::find(main_.begin(), main_.end(), slot) != main_.end()) return DictionaryOpen::Added;
  main_.push_back(slot);
  // The first main dictionary serves the prefix words: its word list is made
  // once per file; a reader error is shown once and the dictionary then
  // lists no prefix words (its spelling test is unchanged).
  Opened& d = *main_.front();
  // front() is used, not the slot just added: a second dictionary finds the first one's list
  // already built or failed, so nothing is redone.
  if (!d.words && !d.wordsFailed) {
    try {
      d.words = AffixWordList::Build(d.aff, d.dic);
    } catch (const AffixFileError& e) {
      d.wordsFailed = true;
      ui.ShowError(e.what());
    }
  }
  return DictionaryOpen::Added;
}

bool Speller::IsKnown(std::string_view word) const {
  if (word.empty()) return true;
  if (ignoreNumbers_ && std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  // A word is skipped when it has a letter and no letter changes under ToUpper: "NATO" and
  // "NATO's" skip, "NaTO" does not, and "--" has no letter and goes on.
  if (ignoreUppercase_) {
    bool letter = false, lower = false;
    for (char ch : word) {
      const auto c = static_cast<unsigned char>(ch);
      if (!cp1252::IsLetter(c)) continue;
      letter = true;
      if (cp1252::ToUpper(c) != c) lower = true;
    }
    if (letter && !lower) return true;
  }
  if (customWords_.count(std::string(word))) return true;
  for (const Opened* d : main_)
    if (const auto in = d->In(word); in && d->spell->spell(*in)) return true;
  return false;
}

std::vector<std::string> Speller::Suggest(std::string_view word) const {
  std::vector<std::string> out;
  for (const Opened* d : main_) {
    const auto in = d->In(word);
    if (!in) continue;
    for (const std::string& s : d->spell->suggest(*in))
      if (auto cp = d->Out(s); cp && std::find(out.begin(), out.end(), *cp) == out.end()) out.push_back(*cp);
  }
  return out;
}

bool Speller::AddWord(std::string_view word, UiServices& ui) {
  if (word.empty() || customFile_.empty()) return false;
  // The file as it is now: another program, or a hand edit, may have
  // changed it since ConfigureSpeller read it.
  std::vector<std::string> lines;
  try {
    std::error_code ec;
    if (fs::exists(customFile_, ec)) {
      if (fs::is_directory(customFile_)) throw FileError("not a file");
      lines = SplitLines(ReadFileBytes(customFile_));
    }
    // When the word is already there the file is not rewritten, but the in-memory words are still
    // refreshed from its current lines.
    if (std::find(lines.begin(), lines.end(), word) == lines.end()) {
      lines.emplace_back(word);
      WriteTextLines(customFile_, lines, fs::exists(customFile_, ec) ? customFile_ : fs::path{});
    }
  } catch (const FileError&) {
    ui.ShowError("Cannot write the custom dictionary " + cp1252::FromUtf8(customFile_.string()) + ".");
    return false;
  }
  customWords_.clear();
  for (const std::string& w : lines)
    if (!w.empty()) customWords_.insert(w);
  customLines_ = std::move(lines);
  return true;
}

void Speller::GetPrefixWords(std::string_view prefix, std::vector<std::string>& list) const {
  list.clear();
  if (prefix.size() < 2 || main_.empty()) return;
  const Opened& d = *main_.front();
  if (!d.words) return;
  // The prefix is lower-cased for the lookup and the results upper-cased, so "Ru" looks up "ru"
  // and may give "RUN".
  for (const std::string& w : d.words->WordsWithPrefix(cp1252::ToLower(prefix))) list.push_back(cp1252::ToUpper(w));
}

std::vector<fs::path> Speller::MainDictionaries() const {
  std::vector<fs::path> out;
  for (const Opened* d : main_) out.push_back(d->dic);
  return out;
}

bool ConfigureSpeller(Speller& spell, const SpellerSetup& setup, UiServices& ui, bool& ok) {
  bool result = true;
  // result and ok start true and add clears both together, so they hold the same value on return.
  ok = true;
  spell.RemoveMainDictionaries();
  spell.SetCustomDictionary(ResolvePathNoCase(setup.ProgramFolder, kCustomDictionary), ui);
  const fs::path proof = ResolvePathNoCase(setup.ProgramFolder, "Proof");
  auto add = [&](std::string_view item) {
    const DictionaryOpen opened = spell.AddMainDictionary(proof, item, ui);
    if (opened == DictionaryOpen::Added) return true;
    // Refused: the message that says why has been shown.
    if (opened == DictionaryOpen::NotFound) {
      ui.Beep();
      ui.ShowDictNotFound(std::string(item) + " " + std::string(kDictNotFoundText));
    }
    result = false;
    ok = false;
    return false;
  };
  bool added = false;
  // add(item) comes first so every item is tried even after one succeeded; "added || add(item)"
  // would stop at the first success.
  for (const std::string& item : setup.DictionaryList) added = add(item) || added;
  // The default also covers an empty list; if it fails too, result and ok end false.
  if (!added) add(kDefaultSpellingDictionary);
  spell.SetOptions(setup.IgnoreUppercase, setup.IgnoreNumbers);
  return result;
}

}  // namespace lexi
