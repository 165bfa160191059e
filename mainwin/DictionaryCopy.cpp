/*
 * Builds the in-memory copy of a dictionary file that the add-words dialog and the rule editor
 * use. The file's lines are first parsed as one whole tree, which may throw. That tree is then
 * walked in order: rule lines (in Rules kind) go to the rule names, entry lines go to the known
 * entries (in Words kind) or are dropped, and all other lines are copied under "<ROOT>". A map
 * from each source item to its copy lets a category find its copied parent. Loading wraps the
 * build and resets the copy on any exception.
 */
#include "mainwin/DictionaryCopy.h"

#include "engine/UiHelpers.h"
#include "platform/TextFile.h"

namespace lexi {

namespace {

std::string_view WithoutLeadingTabs(std::string_view line) {
  while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
  return line;
}

// Any " (" anywhere marks an entry, e.g. "cat (2)". In Rules kind this test runs only after the
// rule test.
bool IsEntryLine(std::string_view line) { return line.find(" (") != std::string_view::npos; }

bool IsRuleLine(std::string_view line) { return line.find('@') != std::string_view::npos; }

// "#" + the category's name, spaces turned into "_"; the TABs go while two
// characters remain.
std::string TermOfLine(std::string_view line) {
  while (line.size() > 1 && line.front() == '\t') line.remove_prefix(1);
  std::string term = "#";
  for (char c : line) term += c == ' ' ? '_' : c;
  return term;
}

// The tree is set to the single line "<ROOT>", so Root() is that item afterwards.
void ResetCopy(DictionaryCopy& copy) {
  copy.Position.clear();
  copy.Entries.clear();
  copy.RuleNames.clear();
  copy.Terms.clear();
  copy.Tree.SetLines({std::string(kCopyRoot)}, "");
}

}  // namespace

std::string LocationOfCopyPath(std::string_view fullPath) {
  const std::string root = "\\" + std::string(kCopyRoot);
  if (fullPath.substr(0, root.size()) != root) return "\\";
  fullPath.remove_prefix(root.size());
  return fullPath.empty() ? "\\" : std::string(fullPath);
}

// A location without a leading backslash gets one, so "A" and "\A" both give "\<ROOT>\A".
std::string CopyPathOfLocation(std::string_view location) {
  std::string path = "\\" + std::string(kCopyRoot);
  if (location.empty() || location == "\\") return path;
  if (location.front() != '\\') path += '\\';
  return path + std::string(location);
}

std::string KnownEntryOfLine(std::string_view line) {
  line = WithoutLeadingTabs(line);
  // Without " (" find gives npos, so the whole line minus its TABs is the word.
  return std::string(line.substr(0, line.find(" (")));
}

std::string RuleNameOfLine(std::string_view line) {
  while (!line.empty() && (line.front() == '\t' || line.front() == '@')) line.remove_prefix(1);
  // For example "\t@rule x" gives "rule"; a line with no space keeps all of its rest.
  return std::string(line.substr(0, line.find(' ')));
}

CategoryItem* DictionaryCopy::ItemOfLocation(std::string_view location) const {
  return Tree.FindByPath(CopyPathOfLocation(location));
}

void BuildDictionaryCopy(DictionaryCopy& copy, const std::vector<std::string>& lines, CopyKind kind,
                         const std::string& sourceName) {
  // The file's own lines are checked as a tree first, so that an error
  // names the file's line.
  CategoryTree whole;
  whole.SetLines(lines, sourceName);
  // The reset comes only after the whole tree has parsed, so a throwing SetLines leaves the
  // previous copy as it was.
  ResetCopy(copy);
  CategoryTree& tree = copy.Tree;
  CategoryItem* root = tree.First();
  std::unordered_map<const CategoryItem*, CategoryItem*> copyOf;
  // Counts every source item, skipped ones included, so it equals the item's index in the source
  // order.
  size_t position = 0;
  for (const CategoryItem* it = whole.First(); it; it = CategoryTree::Next(it), ++position) {
    const std::string& text = it->Text();
    // In Rules kind a line with '@' is a rule even when it also holds " ("; in Words kind such a
    // line goes to the entry test or becomes a category.
    if (kind == CopyKind::Rules && IsRuleLine(text)) {
      copy.RuleNames.insert(RuleNameOfLine(text));
      continue;
    }
    if (IsEntryLine(text)) {
      if (kind == CopyKind::Words) copy.Entries.insert(KnownEntryOfLine(text));
      continue;
    }
    // A category below an entry has no place among the categories.
    CategoryItem* parent = it->Parent() ? nullptr : root;
    // A parent missing from copyOf was itself skipped (an entry, a rule or a category below one),
    // so this item is left out, and its children with it.
    if (it->Parent()) {
      const auto at = copyOf.find(it->Parent());
      if (at == copyOf.end()) continue;
      parent = at->second;
    }
    CategoryItem* item = tree.AddChild(parent, text);
    copyOf.emplace(it, item);
    copy.Position.emplace(item, position);
    // Level()+1 TABs are put before the text and TermOfLine strips them again, so "Big cats" at
    // any level gives "#Big_cats".
    if (kind == CopyKind::Rules) copy.Terms.push_back(TermOfLine(std::string(static_cast<size_t>(it->Level()) + 1, '\t') + text));
  }
  tree.SetAllExpanded(true);
  tree.SetSelected(root);
}

bool LoadDictionaryCopy(DictionaryCopy& copy, const std::filesystem::path& file, CopyKind kind, UiServices& ui) {
  try {
    BuildDictionaryCopy(copy, ReadTextLines(file), kind, file.string());
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(ui, e.what());
  }
  // Reached only after an exception, when the copy may be half built.
  ResetCopy(copy);
  return false;
}

}  // namespace lexi
