#pragma once
// The lemmatization review without its window: the substitutions the last
// count recorded in the lemma monitor, and the user's exception list
// "<language>.lex" of the lemmatization language, with the commands that
// change and save it.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UiServices.h"

namespace lexi {

// One row of the substitutions grid: the word (upper case), its lemma, the
// word's length, its frequency and the word written backwards (so that
// sorting by it groups words by their endings).
inline constexpr int kSubstitutionColumns = 5;
using SubstitutionRow = std::array<std::string, kSubstitutionColumns>;

// The rows of the monitor's lines (lemma TAB word TAB frequency); a line
// with fewer fields fills the cells it has.
std::vector<SubstitutionRow> SubstitutionRowsOf(const std::vector<std::string>& lines);
// The rows of "lemm.tmp" in the temporary folder; none when it is missing.
// Throws FileError when it exists but cannot be read.
std::vector<SubstitutionRow> ReadSubstitutionRows(const std::filesystem::path& tempFolder);
// Sorts the rows by one column: the length and the frequency as numbers,
// the others by the user-locale order; rows that compare equal keep their
// order.
void SortSubstitutionRows(std::vector<SubstitutionRow>& rows, int column);

// The user exception file of a language: the ".lex" beside the language's
// ".lem" in "Proof", found regardless of letter case as the lemmatizer
// finds it, else "<language>.lex" there. `language` is cp1252.
std::filesystem::path ExceptionFileFor(const std::filesystem::path& programFolder, std::string_view language);

// The exception list: cp1252 entries "WORD=LEMMA", kept in the user-locale
// order.
class ExceptionList {
 public:
  // A missing file gives an empty list. Throws FileError when the file
  // exists but cannot be read (the list is then left empty).
  void Load(const std::filesystem::path& file);
  // Writes the entries in their order (cp1252, CR LF), whole or not at all.
  // Throws FileError; the flag stays set on failure.
  void Save(const std::filesystem::path& file);

  const std::vector<std::string>& Entries() const { return entries_; }
  // The entry that begins with word + "=".
  std::optional<size_t> FindEntry(std::string_view word) const;
  // Inserts in order; returns the entry's index.
  size_t Add(std::string entry);
  // Replaces an entry (which may move to keep the order).
  size_t Replace(size_t index, std::string entry);
  // Deletes the entries at the indices, from the last to the first.
  void Delete(std::vector<size_t> indices);

  // Set by every change, cleared by loading and saving.
  bool ExceptionsModified = false;

 private:
  std::vector<std::string> entries_;
};

// What the review dialog does to its lists, with the questions and
// messages through the user-interface services.
class LemmaReview {
 public:
  // Loads the exception list of `language` and the substitutions. An
  // exception file that exists but cannot be read is said so and never
  // saved over.
  LemmaReview(const std::filesystem::path& programFolder, std::string_view language,
              const std::filesystem::path& tempFolder, UiServices& ui);

  std::filesystem::path ExceptionFile;
  ExceptionList List;
  std::vector<SubstitutionRow> Rows;
  // The exception file could not be read: saving stays disabled.
  bool ReadFailed = false;
  // After every successful save: the window's common option handler, which
  // marks the counts for recount.
  std::function<void()> Saved;

  bool SaveEnabled() const { return List.ExceptionsModified && !ReadFailed; }

  // The word kept as it is: WORD=WORD. A word that has an entry asks
  // first whether to overwrite it. True when the list changed.
  bool KeepInvariant(std::string_view word);
  // An exception from the "Add exception" dialog: a new entry FROM=TO, or,
  // for a word with an entry, that entry replaced when the user agrees.
  // True when the list changed.
  bool AddException(std::string_view from, std::string_view to);
  void DeleteEntries(const std::vector<size_t>& indices);
  // Writes the list; the writer's message and false on failure.
  bool Save();
  // The dialog is closing: asks to save a modified list and saves on Yes.
  // False when the user wanted the list saved and it could not be: the
  // dialog then stays open.
  bool CloseQuery();

 private:
  bool PutEntry(std::string_view word, std::string entry);
  UiServices& ui_;
};

}  // namespace lexi
