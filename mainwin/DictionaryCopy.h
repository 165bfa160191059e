#pragma once
// The copy of the categorization dictionary that the add-words dialog and
// the rule editor show and read: the categories under "<ROOT>" (each copy
// item remembering where its category stands in the main tree), the known
// entries, the names of the rules and the rule editor's term lists. It is
// built in memory from the dictionary file's lines.
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/CategoryTree.h"

namespace lexi {

class UiServices;

// The text of the copy's top item.
inline constexpr std::string_view kCopyRoot = "<ROOT>";

// A copy item's full path ("\<ROOT>\A\B") as a location ("\A\B"); the top
// item "\<ROOT>" (and anything outside it) gives "\".
std::string LocationOfCopyPath(std::string_view fullPath);
// A location ("\A\B", "\" or empty) as the full path of its copy item.
std::string CopyPathOfLocation(std::string_view location);

// The word of an entry line as the known entries hold it: the text before
// " (" with the leading TABs removed.
std::string KnownEntryOfLine(std::string_view line);
// The name of a rule line: the leading TABs and "@" removed, the text before
// the first space.
std::string RuleNameOfLine(std::string_view line);

struct DictionaryCopy {
  // "<ROOT>" with the categories below it, every item expanded.
  CategoryTree Tree;
  // Each copy item's category: its position in the main tree's item order
  // (its line in the file, from 0). Not held for "<ROOT>".
  std::unordered_map<const CategoryItem*, size_t> Position;
  // `ExistingEntries` as read from the file.
  std::multiset<std::string> Entries;
  // `RuleNames`.
  std::set<std::string> RuleNames;
  // The term lists: "#" + each category, spaces turned into "_".
  std::vector<std::string> Terms;

  CategoryItem* Root() const { return Tree.First(); }
  // The copy item of a location; nothing when no item has that path.
  CategoryItem* ItemOfLocation(std::string_view location) const;
};

// What the copy leaves out: the add-words dialog keeps every line without
// " (" as a category; the rule editor also leaves out the lines holding "@".
enum class CopyKind { Words, Rules };

// Builds the copy from the dictionary's lines. Throws CategoryTreeError
// naming sourceName when the lines do not make a tree.
void BuildDictionaryCopy(DictionaryCopy& copy, const std::vector<std::string>& lines, CopyKind kind,
                         const std::string& sourceName);
// Reads the file and builds the copy. A file that cannot be read or is not
// a tree shows its message and leaves a copy holding only "<ROOT>" with
// empty lists; false then.
bool LoadDictionaryCopy(DictionaryCopy& copy, const std::filesystem::path& file, CopyKind kind, UiServices& ui);

}  // namespace lexi
