#pragma once
// What the spell-check tests share: the committed small hunspell
// dictionary laid out in a program folder, a data file of text cases, and
// its texts as python3-dbfread reads them.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

// Copies tests/fixtures/spellcheck/Proof/Small.* into programFolder/Proof.
inline void CopySmallDictionary(const std::filesystem::path& programFolder) {
  const std::filesystem::path proof = programFolder / "Proof";
  std::filesystem::create_directories(proof);
  for (const char* f : {"Small.dic", "Small.aff"})
    std::filesystem::copy_file(Fixture(std::string("spellcheck/Proof/") + f), proof / f);
}

// A data file with a text field TEXT of the given type (C, M or G) and a
// numeric REGION of 1, one record per text.
inline void WriteTextCases(const std::filesystem::path& data, const std::vector<std::string>& texts, char type,
                           int width) {
  std::filesystem::create_directories(data.parent_path());
  auto t = DbfTable::Create(data, {{"TEXT", type, width, 0}, {"REGION", 'N', 1, 0}});
  for (const std::string& text : texts) {
    t->Append();
    if (type == 'C')
      t->SetString(0, text);
    else
      t->SetMemo(0, text);
    t->SetNumber(1, 1);
    t->Post();
  }
  t->Close();
}

// The TEXT values as python3-dbfread reads them (plain ASCII texts).
inline std::vector<std::string> ReadBackTexts(const std::filesystem::path& data) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(DbfReadback(data)))
    if (!line.empty() && line[0] == '[') out.push_back(line.substr(2, line.rfind("\", ") - 2));
  return out;
}

}  // namespace lexi::test
