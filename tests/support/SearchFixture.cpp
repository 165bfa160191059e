/*
 * Builds a small dBASE data file for the word-count and text-search tests, with a memo TEXT, a
 * character NOTE and a numeric GROUP. Its dictionary, exclusion list and value-label files sit in
 * the test folders. The constructor writes every file, reopens the table, and sets the run state
 * and analysis options. Count and Input both hand out the same table, cursor and variable list, so
 * a search sees the records the count read. DamageMemo swaps the table for a reopened copy, so any
 * earlier TextSearchInput still points at the old objects.
 */
#include "tests/support/SearchFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/TextFile.h"

namespace lexi::test {

// The leading TABs of each line give the item's level and are stripped from its text, so "\tCAT
// (1)" becomes Level 1 with text "CAT (1)".
std::vector<DictionaryItem> DictionaryTreeOf(const std::string& text) {
  std::vector<DictionaryItem> items;
  for (const std::string& line : SplitLines(text)) {
    size_t level = 0;
    while (level < line.size() && line[level] == '\t') ++level;
    DictionaryItem item;
    item.Text = line.substr(level);
    item.Level = static_cast<int>(level);
    items.push_back(item);
  }
  return items;
}

// With LEXI_UPDATE_GOLDENS set, the golden is rewritten from this dump before the comparison, so
// the check passes and the new file is what gets reviewed. A missing golden stops the test at the
// ASSERT.
void CheckGolden(const std::string& folder, const std::string& name, const std::string& dump) {
  const std::filesystem::path golden = std::filesystem::path(LEXI_FIXTURES_DIR) / folder / (name + ".golden");
  if (std::getenv("LEXI_UPDATE_GOLDENS")) {
    std::filesystem::create_directories(golden.parent_path());
    WriteFileBytesAtomic(golden, dump);
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  EXPECT_EQ(dump, ReadFileBytes(golden)) << name;
}

SearchFixture::SearchFixture(const std::vector<SearchRecord>& records, const std::string& dictionary)
    : Dictionary(dictionary) {
  Folders.Write("dict.CAT", dictionary);
  Folders.Write("excl.EXC", kSearchExclusion);
  Folders.Write("DATA.VLB", "GROUP\t2\r\n1 = 'One'\r\n2 = 'Two'\r\n");
  const std::filesystem::path dbf = Folders.root() / "DATA.DBF";
  {
    auto table = DbfTable::Create(dbf, {{"TEXT", 'M', 10, 0}, {"NOTE", 'C', 80, 0}, {"GROUP", 'N', 4, 0}});
    for (const SearchRecord& r : records) {
      table->Append();
      table->SetMemo(0, r.text);
      table->SetString(1, r.note);
      // An empty group leaves GROUP unset, which gives the record a missing value.
      if (!r.group.empty()) table->SetString(2, r.group);
      table->Post();
    }
    table->Close();
  }
  Table = DbfTable::Open(dbf);
  Cursor = std::make_unique<RecordCursor>(*Table);
  Variables.LoadVariableInfo(dbf, {"TEXT", "NOTE", "GROUP"});
  Ui.fixedSeed = 20240607;
  State = std::make_unique<RunState>(Ui);
  Options.ChangeL = (Folders.root() / "dict.CAT").string();
  Options.ExclusionL = (Folders.root() / "excl.EXC").string();
  Options.SubstitutionActive = true;
  Options.ExclusionActive = true;
  Options.IncludeLevel = 1;
  Options.ExcludeCName = true;
  Options.MinStat = 1;
  Options.MinStat2 = 1;
  Options.LeaveZero = false;
}

// Unlike Input, this reads the BothTextVariables field to choose the text variables. The
// dictionary tree is rebuilt from the Dictionary text on each call.
WordCountResult SearchFixture::Count() {
  WordCountInput input;
  input.Table = Table.get();
  input.Cursor = Cursor.get();
  input.TextVariables = BothTextVariables ? std::vector<std::string>{"TEXT", "NOTE"} : std::vector<std::string>{"TEXT"};
  input.CrossVariables = {"GROUP"};
  input.Variables = &Variables;
  input.Tree = DictionaryTreeOf(Dictionary);
  input.Folders = Folders.folders;
  return CountWords(*State, Options, input);
}

// The cursor and table are released first so the file is not open while it is rewritten. Header
// size (bytes 8–9) and record length (bytes 10–11) are little-endian in the dBASE header. The +1
// skips a record's deletion flag, so the ten bytes replaced are the TEXT memo block number. With a
// 95-byte record (flag + 10 + 80 + 4), record 3 starts at header + 190.
void SearchFixture::DamageMemo(uint32_t recNo) {
  Cursor.reset();
  Table.reset();
  const std::filesystem::path dbf = Folders.root() / "DATA.DBF";
  std::string bytes = ReadFileBytes(dbf);
  const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
  const size_t recordLength = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
  bytes.replace(header + (recNo - 1) * recordLength + 1, 10, "     99999");
  WriteFileBytesAtomic(dbf, bytes);
  Table = DbfTable::Open(dbf);
  Cursor = std::make_unique<RecordCursor>(*Table);
}

TextSearchInput SearchFixture::Input(bool bothTextVariables) {
  TextSearchInput in;
  in.Table = Table.get();
  in.Cursor = Cursor.get();
  in.TextVariables = bothTextVariables ? std::vector<std::string>{"TEXT", "NOTE"} : std::vector<std::string>{"TEXT"};
  in.CrossVariables = {"GROUP"};
  in.Variables = &Variables;
  in.Folders = Folders.folders;
  return in;
}

}  // namespace lexi::test
