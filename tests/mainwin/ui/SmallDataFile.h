#pragma once
// A small data file made by a window test in its own folder: the fields
// given, one record per call of `fill` (which sets the new record's fields),
// and an options file beside it. Also the text of a word repeated.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

// word followed by a space, n times.
inline std::string Repeat(const char* word, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(word) + " ";
  return s;
}

struct SmallDataFile {
  TestFolders dirs;
  ScriptedUiServices ui;
  TDM dm{ui};
  std::filesystem::path data;

  // name: the file's name in data/ ("CA.DBF"); options: the ".OPT" file's
  // text; fill(table, i) sets the fields of record i (0-based).
  SmallDataFile(const std::string& name, const std::vector<DbfFieldSpec>& fields, int records,
                const std::function<void(DbfTable&, int)>& fill, const std::string& options) {
    data = dirs.root() / "data" / name;
    std::filesystem::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, fields);
    for (int i = 0; i < records; ++i) {
      t->Append();
      fill(*t, i);
      t->Post();
    }
    t->Close();
    dirs.Write("data/" + data.stem().string() + ".OPT", options);
  }
};

}  // namespace lexi::test
