#include "mainwin/DictionaryMerge.h"

#include <system_error>

#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/MainSession.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {

namespace fs = std::filesystem;

KnownEntries::KnownEntries(const std::vector<std::string>& lines) {
  std::vector<std::string> ancestors;  // category texts of the levels above
  for (const std::string& line : lines) {
    size_t level = 0;
    while (level < line.size() && line[level] == '\t') ++level;
    const std::string_view text = std::string_view(line).substr(level);
    if (level > ancestors.size()) level = ancestors.size();
    ancestors.resize(level);
    std::string path;
    for (const std::string& a : ancestors) path += '\\' + a;
    if (path.empty()) path = "\\";
    if (IsCategoryText(text)) {
      paths_.emplace("#" + std::string(text), path);
    } else {
      paths_.emplace(EntryWord(text), path);
    }
    // An entry's own line stands in the stack too, so that a line below it
    // keeps its place.
    ancestors.emplace_back(text);
  }
}

std::vector<std::string> ReadMergeLines(const fs::path& file) {
  std::vector<std::string> lines = ReadTextLines(file);
  // A converted ".SUB" has lines of its own, numbered unlike the file's: an
  // error then names no line.
  const bool sub = cp1252::ToUpper(file.extension().string()) == ".SUB";
  std::vector<size_t> numbers;
  if (sub) {
    lines = ConvertSubLinesToCat(lines);
    numbers.assign(lines.size(), 0);
  }
  // The whole file first, then its category lines under their own numbers.
  CategoryTree check;
  check.SetLines(lines, file.string(), numbers);
  std::vector<size_t> kept;
  const std::vector<std::string> categories = CategoryLinesOf(lines, &kept);
  if (sub) kept.assign(kept.size(), 0);
  check.SetLines(categories, file.string(), kept);
  return lines;
}

namespace {

// The walk of MergeCategories; `result` holds what it added so far.
void MergeInto(CategoryTree& current, const CategoryTree& merged, const std::unordered_set<std::string>& chosen,
               const KnownEntries& known, MergeResult& result) {
  // The first item of each category text in tree order. Items the merge
  // adds bear texts no item had, so the index stays the first one.
  std::unordered_map<std::string, CategoryItem*> firstByText;
  for (CategoryItem* it = current.First(); it; it = CategoryTree::Next(it))
    if (IsCategoryText(it->Text())) firstByText.emplace(it->Text(), it);
  // Where each chosen category of the merged file went in the current tree.
  std::unordered_map<const CategoryItem*, CategoryItem*> placeOf;

  for (const CategoryItem* it = merged.First(); it; it = CategoryTree::Next(it)) {
    const CategoryItem* parent = it->Parent();
    if (IsCategoryText(it->Text())) {
      if (!chosen.count(it->FullPath())) continue;
      auto found = firstByText.find(it->Text());
      CategoryItem* target = found == firstByText.end() ? nullptr : found->second;
      if (!target) {
        // A parent whose name the current tree lacks (a sub-category ticked
        // without its parent) leaves the new category at the top level.
        CategoryItem* under = nullptr;
        if (parent) {
          auto p = firstByText.find(parent->Text());
          if (p != firstByText.end()) under = p->second;
        }
        target = current.AddChild(under, it->Text());
        firstByText.emplace(it->Text(), target);
        result.Added.push_back(target);
        ++result.CategoriesAdded;
      }
      placeOf[it] = target;
      continue;
    }
    if (!parent) continue;
    auto place = placeOf.find(parent);
    if (place == placeOf.end()) continue;  // its category was not chosen
    const std::string word = EntryWord(it->Text());
    if (known.Contains(word)) {
      result.Duplicates.push_back(word + "  in  " + parent->FullPath() + "  already in  " + known.PathOf(word));
      continue;
    }
    result.Added.push_back(current.AddChild(place->second, it->Text()));
    ++result.EntriesAdded;
  }
}

}  // namespace

MergeResult MergeCategories(CategoryTree& current, const CategoryTree& merged,
                            const std::unordered_set<std::string>& chosen, const KnownEntries& known) {
  MergeResult result;
  const bool wasModified = current.Modified();
  try {
    MergeInto(current, merged, chosen, known, result);
  } catch (...) {
    // An item that would lie too deep: the items added before go again, so
    // that nothing is merged.
    current.RemoveItems(result.Added);
    current.SetFileState(current.FileName(), wasModified, current.LoadFailed());
    throw;
  }
  return result;
}

std::string MergeMessage(const MergeResult& r) {
  std::string text = std::to_string(r.EntriesAdded) + " item(s) and " + std::to_string(r.CategoriesAdded) +
                     " categorie(s) added.";
  if (!r.Duplicates.empty()) text += "\r\n" + std::to_string(r.Duplicates.size()) + " duplicated item(s) ignored.";
  return text;
}

DictionaryMerge::DictionaryMerge(MainSession& session, Window window) : s_(session), window_(std::move(window)) {}

bool DictionaryMerge::SaveTree() {
  if (window_.SaveTree) return window_.SaveTree(kMergeNotSaved);
  try {
    const fs::path file = StoredPathFile(s_.Options.ChangeL);
    SaveCategoryTree(s_.Tree, file);
    s_.Tree.SetFileState(file, false, false);
  } catch (const std::exception& e) {
    ShowErrorBox(s_.Ui, std::string(e.what()) + "\r\n" + std::string(kMergeNotSaved));
    return false;
  }
  return true;
}

void DictionaryMerge::MergeBtnClick() {
  const fs::path current = StoredPathFile(s_.Options.ChangeL);
  std::optional<KnownEntries> known;
  try {
    known.emplace(ReadTextLines(current));
  } catch (const FileError& e) {
    ShowErrorBox(s_.Ui, e.what());
    return;
  }
  if (window_.HideSuggestedWords) window_.HideSuggestedWords();

  TFileDialog dialog = s_.DM.OpenDialog;
  dialog.filter = std::string(kMergeFilter);
  const std::optional<fs::path> chosen = s_.DM.Execute(dialog, "", current.parent_path());
  if (!chosen) return;
  std::error_code ec;
  if (fs::equivalent(*chosen, current, ec)) {
    ShowInformation(s_.Ui, std::string(kMergeIntoItself));
    return;
  }

  CategoryTree merged;
  try {
    const std::vector<std::string> lines = ReadMergeLines(*chosen);
    if (!window_.SelectCategories) return;
    const auto ticked = window_.SelectCategories(CategoryLinesOf(lines), chosen->string());
    if (!ticked) return;
    // The file is read again for the walk, as the selection saw it or not
    // at all.
    merged.SetLines(ReadMergeLines(*chosen), chosen->string());
    const bool wasModified = s_.Tree.Modified();
    const bool loadFailed = s_.Tree.LoadFailed();
    MergeResult result = MergeCategories(s_.Tree, merged, *ticked, *known);
    ShowInformation(s_.Ui, MergeMessage(result));
    if (!SaveTree()) {
      // The file was not written: the tree goes back to what it holds.
      s_.Tree.RemoveItems(result.Added);
      s_.Tree.SetFileState(s_.Tree.FileName(), wasModified, loadFailed);
      return;
    }
    if (!result.Added.empty()) SetRecountNeeded(s_.State);
    s_.CategoryChoiceReload = true;
  } catch (const std::exception& e) {
    // A file that cannot be read or is not a tree: nothing is merged.
    ShowErrorBox(s_.Ui, e.what());
  }
}

}  // namespace lexi
