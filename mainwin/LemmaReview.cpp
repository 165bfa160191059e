/*
 * Reads the substitutions that the lemma monitor left in the temporary folder into five-column
 * grid rows and sorts them by any column. It also keeps the user's exception list and finds its
 * file beside the language's rule file. ExceptionList holds the entries sorted with EntryLess, and
 * Load, Add and Replace all rely on that one comparator so the binary search in Add stays valid.
 * LemmaReview ties the two together for the dialog: it asks before overwriting an entry, refuses
 * to save when the load failed, and runs the Saved callback after each successful write.
 */
#include "mainwin/LemmaReview.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "engine/Lemmatizer.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"
#include "engine/WordLists.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace lemmareview_impl {

// A cell of the length or frequency column as a number; text that is not
// one sorts first.
double NumberOf(const std::string& cell) {
  double value = 0;
  // from_chars accepts a leading number, so "12" and "12x" both give 12, while "" or "x" give -1
  // and sort before every real length or frequency.
  const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  return r.ec == std::errc() ? value : -1;
}

bool EntryLess(const std::string& a, const std::string& b) {
  // Entries that the locale ranks equal are ordered by their bytes, so the order is strict and the
  // same for sorting and for the binary search in Add.
  const int c = CompareUserLocale(a, b);
  return c != 0 ? c < 0 : a < b;
}

}  // namespace lemmareview_impl

std::vector<SubstitutionRow> SubstitutionRowsOf(const std::vector<std::string>& lines) {
  std::vector<SubstitutionRow> rows;
  rows.reserve(lines.size());
  for (const std::string& line : lines) {
    const std::vector<std::string> f = SplitTabs(line);
    SubstitutionRow row;
    // A monitor line is lemma TAB word TAB frequency, so "GO\tWENT\t3" becomes {"WENT", "GO", "4",
    // "3", "TNEW"}; the length counts the word's bytes.
    row[1] = f[0];
    if (f.size() > 1) {
      row[0] = f[1];
      row[2] = std::to_string(f[1].size());
      row[4] = ReverseString(f[1]);
    }
    if (f.size() > 2) row[3] = f[2];
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<SubstitutionRow> ReadSubstitutionRows(const fs::path& tempFolder) {
  const auto file = FindPathNoCase(tempFolder, kLemmaMonitorFile);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return {};
  return SubstitutionRowsOf(ReadTextLines(*file));
}

void SortSubstitutionRows(std::vector<SubstitutionRow>& rows, int column) {
  // A column outside 0..4 leaves the rows as they are.
  if (column < 0 || column >= kSubstitutionColumns) return;
  if (column == 2 || column == 3) {
    // The sort is stable, so sorting by one column and then by another keeps the first order among
    // rows that tie.
    std::stable_sort(rows.begin(), rows.end(), [column](const SubstitutionRow& a, const SubstitutionRow& b) {
      return lemmareview_impl::NumberOf(a[column]) < lemmareview_impl::NumberOf(b[column]);
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [column](const SubstitutionRow& a, const SubstitutionRow& b) {
      return CompareUserLocale(a[column], b[column]) < 0;
    });
  }
}

fs::path ExceptionFileFor(const fs::path& programFolder, std::string_view language) {
  const std::string name = cp1252::ToUtf8(language) + ".lex";
  fs::path folder;
  if (auto rules = FindPathNoCase(programFolder, cp1252::ToUtf8(LanguageRuleFileName(language)))) {
    // The lemmatizer reads the ".lex" of the rule file's own name.
    fs::path lex = rules->filename();
    // The ".lex" takes the name of the rule file as found on disk, which may differ in letter case
    // from the language name.
    lex.replace_extension(".lex");
    if (auto found = FindPathNoCase(rules->parent_path(), lex.string())) return *found;
    // When that folder has no such ".lex", the name built from the language is resolved in the
    // rule file's folder.
    folder = rules->parent_path();
  } else {
    folder = ResolvePathNoCase(programFolder, "Proof");
  }
  return ResolvePathNoCase(folder, name);
}

// ---- ExceptionList ----

void ExceptionList::Load(const fs::path& file) {
  // The list is emptied and the flag cleared before reading, so a read that throws leaves an
  // empty, unmodified list.
  entries_.clear();
  ExceptionsModified = false;
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::vector<std::string> lines = ReadTextLines(file);
  // Blank lines are dropped, and the sort below sets up the order that Add's binary search needs.
  std::erase(lines, std::string());
  std::stable_sort(lines.begin(), lines.end(), lemmareview_impl::EntryLess);
  entries_ = std::move(lines);
}

void ExceptionList::Save(const fs::path& file) {
  WriteTextLines(file, entries_);
  // The flag is cleared only after the write returns; a throw from WriteTextLines skips this line.
  ExceptionsModified = false;
}

std::optional<size_t> ExceptionList::FindEntry(std::string_view word) const {
  // Matching on word + "=" keeps "GO" from finding "GOING=GO". The scan is linear, compares bytes
  // exactly, and returns the first match.
  const std::string head = std::string(word) + "=";
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].starts_with(head)) return i;
  return std::nullopt;
}

size_t ExceptionList::Add(std::string entry) {
  // upper_bound places the new entry after any entries that compare equal to it.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, lemmareview_impl::EntryLess);
  at = entries_.insert(at, std::move(entry));
  ExceptionsModified = true;
  return static_cast<size_t>(at - entries_.begin());
}

size_t ExceptionList::Replace(size_t index, std::string entry) {
  // The index must be valid. The new entry is inserted by order, so the returned index can differ
  // from `index`.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return Add(std::move(entry));
}

void ExceptionList::Delete(std::vector<size_t> indices) {
  // Sorting and removing duplicates keeps {3, 1, 3} from erasing twice. Erasing from the highest
  // index down keeps the lower indices pointing at their entries.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    // Indices past the end are skipped, and the flag is set only when an entry is actually erased.
    if (*it >= entries_.size()) continue;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*it));
    ExceptionsModified = true;
  }
}

// ---- LemmaReview ----

LemmaReview::LemmaReview(const fs::path& programFolder, std::string_view language, const fs::path& tempFolder,
                         UiServices& ui)
    : ExceptionFile(ExceptionFileFor(programFolder, language)), ui_(ui) {
  try {
    List.Load(ExceptionFile);
  } catch (const FileError&) {
    // Saving now would replace the user's exceptions with this session's.
    ReadFailed = true;
    // The read failure is reported here and the dialog still opens with an empty list.
    ui_.ShowError("Cannot read " + cp1252::FromUtf8(ExceptionFile.string()));
  }
  try {
    Rows = ReadSubstitutionRows(tempFolder);
  } catch (const FileError& e) {
    // A monitor file that cannot be read only leaves the grid empty.
    ui_.ShowError(e.what());
  }
}

bool LemmaReview::PutEntry(std::string_view word, std::string entry) {
  if (auto existing = List.FindEntry(word)) {
    // Answering No leaves the list and its modified flag unchanged.
    if (!ui_.AskYesNo("Do you want to overwrite existing entry?")) return false;
    List.Replace(*existing, std::move(entry));
    return true;
  }
  List.Add(std::move(entry));
  return true;
}

bool LemmaReview::KeepInvariant(std::string_view word) {
  // An empty word is refused, so the entry "=" is never written; AddException has no such check.
  if (word.empty()) return false;
  return PutEntry(word, std::string(word) + "=" + std::string(word));
}

bool LemmaReview::AddException(std::string_view from, std::string_view to) {
  return PutEntry(from, std::string(from) + "=" + std::string(to));
}

void LemmaReview::DeleteEntries(const std::vector<size_t>& indices) { List.Delete(indices); }

bool LemmaReview::Save() {
  // A list that failed to load is never written over the file.
  if (ReadFailed) return false;
  try {
    List.Save(ExceptionFile);
  } catch (const FileError& e) {
    ui_.ShowError(cp1252::FromUtf8(e.what()));
    return false;
  }
  // The callback runs only after a successful write.
  if (Saved) Saved();
  return true;
}

bool LemmaReview::CloseQuery() {
  // An unmodified list, or one that must not be saved, lets the dialog close without asking.
  if (!SaveEnabled()) return true;
  // No discards the changes and closes; only Yes can keep the dialog open, through a failed save.
  if (!ui_.AskYesNo("Do you want to save the modified exception list?")) return true;
  return Save();
}

}  // namespace lexi
