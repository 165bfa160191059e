#pragma once
// A session without a window over a dictionary file of a test's own
// (dict/FOODS.CAT), with the tree's editing commands.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DictionaryFiles.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

struct DictionarySession {
  TestFolders dirs;
  ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};
  std::filesystem::path cat;
  CategoryTreeEditor editor{s};

  // The file written with these bytes, named in `ChangeL` and loaded.
  explicit DictionarySession(std::string_view bytes) {
    cat = dirs.Write("dict/FOODS.CAT", bytes);
    s.Options.ChangeL = cat.string();
    LoadCategoryTree(s.Tree, cat);
  }
  // The dictionary file as saved, one string per line.
  std::vector<std::string> File() const { return ReadTextLines(cat); }
  CategoryItem* At(const std::string& path) const { return s.Tree.FindByPath(path); }
};

}  // namespace lexi::test
