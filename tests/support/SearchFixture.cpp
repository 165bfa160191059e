#include "tests/support/SearchFixture.h"

#include "platform/TextFile.h"

namespace lexi::test {

namespace search_fixture {
std::vector<DictionaryItem> TreeOf(const std::string& text) {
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
}  // namespace search_fixture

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

WordCountResult SearchFixture::Count() {
  WordCountInput input;
  input.Table = Table.get();
  input.Cursor = Cursor.get();
  input.TextVariables = BothTextVariables ? std::vector<std::string>{"TEXT", "NOTE"} : std::vector<std::string>{"TEXT"};
  input.CrossVariables = {"GROUP"};
  input.Variables = &Variables;
  input.Tree = search_fixture::TreeOf(Dictionary);
  input.Folders = Folders.folders;
  return CountWords(*State, Options, input);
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
