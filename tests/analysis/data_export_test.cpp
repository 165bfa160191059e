// Exporting the keyword-by-case matrix: every destination read back by an
// independent reader (python3-dbfread, Python's csv and html.parser,
// openpyxl), identical in memory and disk mode; the variable names and
// their edge cases; the append to the data file with every refusal leaving
// the files byte for byte as they were.
#include "analysis/DataExport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "analysis/GridSaving.h"
#include "platform/AtomicFile.h"
#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace data_export_test {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const Strings kKeywords = {"HAPPY", "SAD", "INTERNATIONAL", "INTERNATIONALLY", "2ND"};

// The data file: NAME and AGE (read by the host's index fixture), the text,
// the two cross variables (one of them text), the weight, and two fields of
// an earlier export (HAPPY too narrow for percents, NOTE not numeric).
fs::path MakeDataFile(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path p = folder / "SURVEY.DBF";
  auto t = DbfTable::Create(p, {{"NAME", 'C', 10, 0},
                                {"AGE", 'N', 3, 0},
                                {"TEXT", 'C', 40, 0},
                                {"GROUP", 'N', 3, 0},
                                {"REGION", 'C', 8, 0},
                                {"WEIGHT", 'N', 6, 2},
                                {"HAPPY", 'N', 1, 0},
                                {"NOTE", 'C', 10, 0}});
  const char* names[] = {"ANN", "BOB", "CY", "DI", "EVE"};
  const int groups[] = {1, 1, 2, 2, 2};
  const char* regions[] = {"North", "", "East", "West", "South"};
  for (int i = 0; i < 5; ++i) {
    t->Append();
    t->SetString(0, names[i]);
    t->SetNumber(1, 30 + i);
    t->SetString(2, "some text");
    t->SetNumber(3, groups[i]);
    t->SetString(4, regions[i]);
    t->SetNumber(5, i == 1 ? 0.5 : 1.0);
    t->SetNumber(6, 1);
    t->SetString(7, "x");
    t->Post();
  }
  t->Close();
  WriteTextLines(folder / "SURVEY.STR", {"1111111", "GROUP\t1\t0\t3\t0\t\t1\t\t1\t\t-1\t0\t0\tGroup of case"});
  return p;
}

// The count: record 4 was not counted (outside the filter), record 3 has no
// keyword, record 2 has weight 0.5; the cases are read out of record order.
std::unique_ptr<CaseRecordStore> MakeStore(bool onDisk, const fs::path& temp, uint32_t extraCase = 0) {
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 2;
  auto s = std::make_unique<CaseRecordStore>(layout, onDisk, temp);
  s->BeginCase(5, {CrossValue::Num(2), CrossValue::Txt("South")});
  s->AddCount("HAPPY", 1, 1, 1);
  s->AddCount("SAD", 1, 1, 1);
  s->AddCount("SAD", 1, 1, 1);
  s->AddCount("INTERNATIONALLY", 1, 1, 1);
  s->AddCount("INTERNATIONALLY", 1, 1, 1);
  s->AddCount("INTERNATIONALLY", 1, 1, 1);
  s->EndCase(8);
  s->BeginCase(1, {CrossValue::Num(1), CrossValue::Txt("North")});
  s->AddCount("HAPPY", 1, 1, 1);
  s->AddCount("HAPPY", 1, 1, 1);
  s->AddCount("INTERNATIONAL", 1, 1, 1);
  s->AddCount("2ND", 1, 1, 1);
  s->EndCase(10);
  s->BeginCase(2, {CrossValue::Num(1), CrossValue::Empty()});
  s->AddCount("HAPPY", 1, 1, 0.5);
  s->AddCount("HAPPY", 1, 1, 0.5);
  s->AddCount("SAD", 1, 1, 0.25);
  s->EndCase(2);
  s->BeginCase(3, {CrossValue::Num(2), CrossValue::Txt("East")});
  s->EndCase(4);
  if (extraCase) {
    s->BeginCase(extraCase, {CrossValue::Num(1), CrossValue::Txt("X")});
    s->EndCase(1);
  }
  s->Finish();
  return s;
}

struct Fixture {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  fs::path data = MakeDataFile(dirs.root() / "data");
  TDM dm{ui};
  std::unique_ptr<CaseRecordStore> store;
  int filterRuns = 0;

  explicit Fixture(bool onDisk = false) {
    store = MakeStore(onDisk, dirs.folders.tempFolder);
    dm.OpenTable1(data);
  }
  DataExportInput Input() {
    DataExportInput in;
    in.Store = store.get();
    in.Keywords = kKeywords;
    in.CrossVariables = {"GROUP", "REGION"};
    in.TextVariables = {"TEXT"};
    in.WeightVariable = "WEIGHT";
    in.DataFileName = data;
    in.IndexFileName = data.parent_path() / "SURVEY.IDX";
    in.DM = &dm;
    in.ApplyCategoryFilter = [this] { ++filterRuns; };
    return in;
  }
};

ExportChoice Choice(int type, bool usePrefix, std::string prefix = "WORD") {
  ExportChoice c;
  c.TypeOfData = type;
  c.UsePrefix = usePrefix;
  c.VarPrefix = std::move(prefix);
  return c;
}

fs::path ExportNew(Fixture& f, const ExportChoice& c, const std::string& name, int entry) {
  const fs::path out = f.dirs.root() / "out" / name;
  fs::create_directories(out.parent_path());
  EXPECT_TRUE(ExportToNewFile(f.Input(), c, out, entry, f.ui)) << testing::PrintToString(f.ui.shown);
  return out;
}

// The files of a folder with their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(folder)) m[e.path().filename().string()] = test::ReadBytes(e.path());
  return m;
}

}  // namespace data_export_test

using namespace data_export_test;

TEST(DataExport, NewHostDataFileReadBackByDbfreadWithItsStrIdenticalInBothModes) {
  struct Case {
    int type;
    const char* fields;
    Strings records;
  };
  const std::string kFieldsHead = "fields CASENO:N:6:0 GROUP:N:3:0 REGION:C:8:0 HAPPY:B:8:0 SAD:B:8:0 INTERNATIO:B:8:0 ";
  const Case cases[] = {
      {kExportFrequency, "INTERNAT1:N:6:0 WORD5:B:8:0",
       {"[1, 1, \"North\", 2.0, 0.0, 1.0, 0, 1.0]", "[2, 1, \"\", 1.0, 0.25, 0.0, 0, 0.0]",
        "[3, 2, \"East\", 0.0, 0.0, 0.0, 0, 0.0]", "[5, 2, \"South\", 1.0, 2.0, 0.0, 3, 0.0]"}},
      {kExportOccurrence, "INTERNAT1:N:6:0 WORD5:B:8:0",
       {"[1, 1, \"North\", 1.0, 0.0, 1.0, 0, 1.0]", "[2, 1, \"\", 1.0, 1.0, 0.0, 0, 0.0]",
        "[3, 2, \"East\", 0.0, 0.0, 0.0, 0, 0.0]", "[5, 2, \"South\", 1.0, 1.0, 0.0, 1, 0.0]"}},
      {kExportPercent, "INTERNAT1:B:8:0 WORD5:B:8:0",
       {"[1, 1, \"North\", 20.0, 0.0, 10.0, 0.0, 10.0]", "[2, 1, \"\", 50.0, 12.5, 0.0, 0.0, 0.0]",
        "[3, 2, \"East\", 0.0, 0.0, 0.0, 0.0, 0.0]", "[5, 2, \"South\", 12.5, 25.0, 0.0, 37.5, 0.0]"}},
  };
  static const char* kLabels[] = {"Frequency of ", "Occurrence of ", "Percent of "};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string files[2];
    for (bool onDisk : {false, true}) {
      Fixture f(onDisk);
      const fs::path out = ExportNew(f, Choice(c.type, false), "matrix", 1);
      ASSERT_TRUE(fs::exists(f.dirs.root() / "out/matrix.DBF"));
      files[onDisk] = test::ReadBytes(f.dirs.root() / "out/matrix.DBF");
      std::string expected = "version 03\n" + kFieldsHead + c.fields + "\n";
      for (const std::string& r : c.records) expected += r + "\n";
      EXPECT_EQ(test::DbfReadback(f.dirs.root() / "out/matrix.DBF"), expected);
      const std::string line = c.type == kExportPercent ? "\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\t"
                                                         : "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t";
      const std::string label = kLabels[c.type];
      EXPECT_EQ(test::ReadBytes(f.dirs.root() / "out/matrix.STR"),
                "1111111\r\nGROUP\t1\t0\t3\t0\t\t1\t\t1\t\t-1\t0\t0\tGroup of case\r\nREGION" + line + "\r\n" +
                    "HAPPY" + line + label + "HAPPY\r\nSAD" + line + label + "SAD\r\nINTERNATIO" + line + label +
                    "INTERNATIONAL\r\nINTERNAT1" + line + label + "INTERNATIONALLY\r\nWORD5" + line + label +
                    "2ND\r\n");
      EXPECT_TRUE(f.ui.Saw("Data saved") || !f.ui.statusTexts.empty());
      EXPECT_EQ(f.ui.statusTexts.back(), "Data saved");
    }
    // Only the header's date may differ between two runs.
    EXPECT_EQ(files[0].substr(4), files[1].substr(4));
  }
}

TEST(DataExport, DelimitedFilesReadBackByCsvWithTheUsersDecimalSeparator) {
  struct Case {
    int entry;
    char decimal;
    bool usePrefix;
    const char* delimiter;  // as the reader is told
    const char* expected;
  };
  const Case cases[] = {
      {2, '.', true, "tab",
       "[[\"CASENO\", \"GROUP\", \"REGION\", \"WORD1\", \"WORD2\", \"WORD3\", \"WORD4\", \"WORD5\"], "
       "[\"1\", \"1\", \"North\", \"20\", \"0\", \"10\", \"0\", \"10\"], "
       "[\"2\", \"1\", \"\", \"50\", \"12.5\", \"0\", \"0\", \"0\"], "
       "[\"3\", \"2\", \"East\", \"0\", \"0\", \"0\", \"0\", \"0\"], "
       "[\"5\", \"2\", \"South\", \"12.5\", \"25\", \"0\", \"37.5\", \"0\"]]"},
      {3, ',', false, ";",
       "[[\"CASENO\", \"GROUP\", \"REGION\", \"HAPPY\", \"SAD\", \"INTERNATIONAL\", \"INTERNATIONALLY\", \"2ND\"], "
       "[\"1\", \"1\", \"North\", \"20\", \"0\", \"10\", \"0\", \"10\"], "
       "[\"2\", \"1\", \"\", \"50\", \"12,5\", \"0\", \"0\", \"0\"], "
       "[\"3\", \"2\", \"East\", \"0\", \"0\", \"0\", \"0\", \"0\"], "
       "[\"5\", \"2\", \"South\", \"12,5\", \"25\", \"0\", \"37,5\", \"0\"]]"},
      {3, '.', false, ",", nullptr},
      {2, ',', true, "tab", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + c.decimal);
    Fixture f;
    f.ui.decimalSeparator = c.decimal;
    ExportNew(f, Choice(kExportPercent, c.usePrefix), "matrix", c.entry);
    const fs::path file = f.dirs.root() / (c.entry == 2 ? "out/matrix.TAB" : "out/matrix.CSV");
    std::string got = test::RunFixtureScript("export/read_delimited.py", {c.delimiter, file.string()});
    if (c.expected) {
      EXPECT_EQ(got, std::string(c.expected) + "\n");
    } else {
      // The other separator: the same cells with "," or ".".
      EXPECT_NE(got.find(c.decimal == ',' ? "\"12,5\"" : "\"12.5\""), std::string::npos) << got;
      EXPECT_NE(got.find("\"37" + std::string(1, c.decimal) + "5\""), std::string::npos) << got;
    }
  }
}

TEST(DataExport, HtmlAndWorksheetThroughTheGridWriters) {
  Fixture f;
  ExportNew(f, Choice(kExportFrequency, false), "page.htm", 4);
  EXPECT_EQ(test::GridReadback("html", f.dirs.root() / "out/page.htm"),
            "{\"charset\": \"windows-1252\", \"rows\": [[\"CASENO\", \"GROUP\", \"REGION\", \"HAPPY\", \"SAD\", "
            "\"INTERNATIONAL\", \"INTERNATIONALLY\", \"2ND\"], [\"1\", \"1\", \"North\", \"2\", \"0\", \"1\", \"0\", "
            "\"1\"], [\"2\", \"1\", \"\", \"1\", \"0.25\", \"0\", \"0\", \"0\"], [\"3\", \"2\", \"East\", \"0\", "
            "\"0\", \"0\", \"0\", \"0\"], [\"5\", \"2\", \"South\", \"1\", \"2\", \"0\", \"3\", \"0\"]]}\n");
  ExportNew(f, Choice(kExportOccurrence, true, "KW"), "sheet.xls", 5);
  const std::string xlsx = test::GridReadback("xlsx", f.dirs.root() / "out/sheet.XLSX");
  auto n = [](int v) { return "[" + std::to_string(v) + ", \"General\"]"; };
  auto row = [&](int rec, int group, const char* region, std::vector<int> v) {
    std::string r = "[" + n(rec) + ", " + n(group) + ", " + region;
    for (int x : v) r += ", " + n(x);
    return r + "]";
  };
  EXPECT_EQ(xlsx, "[[\"CASENO\", \"GROUP\", \"REGION\", \"KW1\", \"KW2\", \"KW3\", \"KW4\", \"KW5\"], " +
                      row(1, 1, "\"North\"", {1, 0, 1, 0, 1}) + ", " + row(2, 1, "null", {1, 1, 0, 0, 0}) + ", " +
                      row(3, 2, "\"East\"", {0, 0, 0, 0, 0}) + ", " + row(5, 2, "\"South\"", {1, 1, 0, 1, 0}) +
                      "]\n");
  // Without an extension the HTML file gets ".HTML".
  ExportNew(f, Choice(kExportOccurrence, true), "page2", 4);
  EXPECT_TRUE(fs::exists(f.dirs.root() / "out/page2.HTML"));
}

TEST(DataExport, TheChosenEntryGivesTheFileItsExtension) {
  // A typed extension of another format never names the file: the chosen
  // entry's format is written under its own extension; a typed extension
  // of the chosen format stays as typed.
  struct Case {
    const char* typed;
    int entry;
    const char* written;
  };
  const Case cases[] = {
      {"m1.csv", 1, "m1.DBF"}, {"m2.dbf", 1, "m2.dbf"}, {"m3.txt", 2, "m3.TAB"},
      {"m4.dbf", 3, "m4.CSV"}, {"m5.Csv", 3, "m5.Csv"}, {"m6.tab", 5, "m6.XLSX"},
  };
  Fixture f;
  for (const Case& c : cases) {
    ExportNew(f, Choice(kExportFrequency, true), c.typed, c.entry);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dirs.root() / "out")) names.insert(e.path().filename().string());
    EXPECT_TRUE(names.count(c.written)) << c.typed << " " << testing::PrintToString(names);
    if (std::string(c.typed) != c.written) EXPECT_FALSE(names.count(c.typed)) << c.typed;
  }
  // The dBASE file under its new name is a data file with its descriptions.
  EXPECT_EQ(test::DbfReadback(f.dirs.root() / "out/m1.DBF").substr(0, 11), "version 03\n");
  EXPECT_TRUE(fs::exists(f.dirs.root() / "out/m1.STR"));
}

TEST(DataExport, WorksheetLimitsFallBackToATabDelimitedFile) {
  struct Case {
    size_t cols, rows;
    const char* message;
  };
  const Case cases[] = {
      {255, 64001, nullptr},
      {16384, 1048576, nullptr},
      {16385, 10, "Too many columns for Excel files!\r\nSaved in Tab delimited format under /d/x.TAB"},
      {16385, 1048577, "Too many columns for Excel files!\r\nSaved in Tab delimited format under /d/x.TAB"},
      {100, 1048577, "Too many rows for Excel files!\r\nSaved in Tab delimited format under /d/x.TAB"},
  };
  for (const Case& c : cases) {
    auto m = WorksheetFallbackMessage(c.rows, c.cols, "/d/x.TAB");
    EXPECT_EQ(m.value_or(""), c.message ? c.message : "") << c.cols << "x" << c.rows;
  }
}

TEST(DataExport, VariableNamesAndTheirEdgeCases) {
  // New file, "Keyword": agreeing first 10 characters give the first 8 and
  // 1; a digit first gives the prefix name; a prefix name already taken
  // (by a keyword or a cross variable) gives the next free one.
  const Strings kw = {"INTERNATIONAL", "INTERNATIONALLY", "2ND", "WORD4", "3RD", "GROUP"};
  auto vars = NewFileKeywordNames(kw, Choice(kExportFrequency, false), {"CASENO", "GROUP"});
  Strings names;
  std::string types;
  for (auto& v : vars) names.push_back(v.name), types += v.type;
  EXPECT_EQ(names, (Strings{"INTERNATIO", "INTERNAT1", "WORD3", "WORD4", "WORD5", "GROUP1"}));
  EXPECT_EQ(types, "BIBBBI");
  vars = NewFileKeywordNames(kw, Choice(kExportPercent, true, "WORD"), {"CASENO", "WORD2"});
  names.clear();
  for (auto& v : vars) names.push_back(v.name);
  EXPECT_EQ(names, (Strings{"WORD1", "WORD3", "WORD4", "WORD5", "WORD6", "WORD7"}));

  // 100 keywords sharing their first 8 characters: every name distinct and
  // at most 10 characters.
  Strings many;
  for (int i = 0; i < 100; ++i) many.push_back("ABCDEFGHIJ" + std::to_string(i));
  vars = NewFileKeywordNames(many, Choice(kExportFrequency, false), {"CASENO"});
  std::set<std::string> distinct;
  for (auto& v : vars) {
    EXPECT_LE(v.name.size(), 10u);
    distinct.insert(v.name);
  }
  EXPECT_EQ(distinct.size(), 100u);
  EXPECT_EQ(vars[0].name, "ABCDEFGHIJ");
  EXPECT_EQ(vars[98].name, "ABCDEFGH98");
  EXPECT_EQ(vars[99].name, "ABCDEFGH99");
  // Past two digits the stem gives up a character.
  Strings taken;
  for (int i = 1; i <= 99; ++i) taken.push_back("ABCDEFGH" + std::to_string(i));
  EXPECT_EQ(NextFreeName("ABCDEFGH", 1, taken), "ABCDEFG100");

  // Appending: agreeing names give the prefix name, so do digits; an
  // existing field of the same name is replaced.
  EXPECT_EQ(AppendKeywordNames(kw, Choice(kExportFrequency, false)),
            (Strings{"INTERNATIO", "WORD2", "WORD3", "WORD4", "WORD5", "GROUP"}));
  EXPECT_EQ(AppendKeywordNames(Strings{"A", "B"}, Choice(kExportFrequency, true, "KW")), (Strings{"KW1", "KW2"}));
}

TEST(DataExport, RefusedNewFilesWriteNothing) {
  Fixture f;
  const auto before = FolderBytes(f.dirs.root() / "data");
  // The data file itself or its ".STR", in any letter case.
  for (auto [name, entry] : {std::pair{"survey.dbf", 1}, {"SURVEY", 1}, {"Survey.str", 1}}) {
    f.ui.shown.clear();
    EXPECT_FALSE(ExportToNewFile(f.Input(), Choice(0, true), f.dirs.root() / "data" / name, entry, f.ui));
    EXPECT_TRUE(f.ui.Saw("cannot replace the data file")) << name;
  }
  EXPECT_EQ(FolderBytes(f.dirs.root() / "data"), before);
  // No per-case records; a prefix that does not begin with a letter.
  DataExportInput none = f.Input();
  none.Store = nullptr;
  EXPECT_FALSE(SaveDataMatrix(none, Choice(0, true), f.ui));
  EXPECT_TRUE(f.ui.Saw("no per-case keyword records"));
  for (const char* prefix : {"", "_W", "1W"}) {
    EXPECT_FALSE(SaveDataMatrix(f.Input(), Choice(0, true, prefix), f.ui));
    EXPECT_TRUE(f.ui.Saw("must begin with a letter"));
  }
  EXPECT_TRUE(f.ui.AllAnswersUsed());
  // Too many keywords for a host data file.
  DataExportInput big = f.Input();
  for (int i = 0; i < 2021; ++i) big.Keywords.push_back("K" + std::to_string(i));
  const fs::path out = f.dirs.root() / "big.DBF";
  EXPECT_FALSE(ExportToNewFile(big, Choice(0, true), out, 1, f.ui));
  EXPECT_TRUE(f.ui.Saw("Too many variables a Tabulon files! Please select another file format."));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(AppendToAllowed("/x/zeptemp.dbf"));
  EXPECT_TRUE(AppendToAllowed("/x/survey.dbf"));
}

TEST(DataExport, AppendWritesValuesAndMissingAndKeepsEveryOriginalField) {
  for (bool onDisk : {false, true}) {
    Fixture f(onDisk);
    f.ui.Queue(true);
    ASSERT_TRUE(ExportAppend(f.Input(), Choice(kExportFrequency, true, "KW"), f.ui))
        << testing::PrintToString(f.ui.shown);
    EXPECT_TRUE(f.ui.Saw("ask: Add 5 and replace 0 variables?"));
    EXPECT_EQ(f.filterRuns, 1);
    EXPECT_FALSE(f.dm.Table1().HasStructuralIndex());
    // Record 4 was not counted: missing (None); SAD 0.25 rounds to 0.
    EXPECT_EQ(test::DbfReadback(f.data),
              "version 03\nfields NAME:C:10:0 AGE:N:3:0 TEXT:C:40:0 GROUP:N:3:0 REGION:C:8:0 WEIGHT:N:6:2 "
              "HAPPY:N:1:0 NOTE:C:10:0 KW1:N:5:0 KW2:N:5:0 KW3:N:5:0 KW4:N:5:0 KW5:N:5:0\n"
              "[\"ANN\", 30, \"some text\", 1, \"North\", 1.0, 1, \"x\", 2, 0, 1, 0, 1]\n"
              "[\"BOB\", 31, \"some text\", 1, \"\", 0.5, 1, \"x\", 1, 0, 0, 0, 0]\n"
              "[\"CY\", 32, \"some text\", 2, \"East\", 1.0, 1, \"x\", 0, 0, 0, 0, 0]\n"
              "[\"DI\", 33, \"some text\", 2, \"West\", 1.0, 1, \"x\", null, null, null, null, null]\n"
              "[\"EVE\", 34, \"some text\", 2, \"South\", 1.0, 1, \"x\", 1, 2, 0, 3, 0]\n");
    EXPECT_EQ(test::ReadBytes(f.dirs.root() / "data/SURVEY.STR"),
              "1111111\r\nGROUP\t1\t0\t3\t0\t\t1\t\t1\t\t-1\t0\t0\tGroup of case\r\n"
              "KW1\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of HAPPY\t\t\t\t\r\n"
              "KW2\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of SAD\t\t\t\t\r\n"
              "KW3\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of INTERNATIONAL\t\t\t\t\r\n"
              "KW4\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of INTERNATIONALLY\t\t\t\t\r\n"
              "KW5\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of 2ND\t\t\t\t\r\n");
    // Replacing the earlier export's variables, as percents in the N fields
    // (rounded there).
    f.ui.Queue(true);
    ASSERT_TRUE(ExportAppend(f.Input(), Choice(kExportPercent, true, "KW"), f.ui));
    EXPECT_TRUE(f.ui.Saw("ask: Add 0 and replace 5 variables?"));
    const std::string back = test::DbfReadback(f.data);
    EXPECT_NE(back.find("\"North\", 1.0, 1, \"x\", 20, 0, 10, 0, 10]"), std::string::npos) << back;
    EXPECT_NE(back.find("\"South\", 1.0, 1, \"x\", 13, 25, 0, 38, 0]"), std::string::npos) << back;
  }
}

TEST(DataExport, AppendRefusalsLeaveTheFilesByteForByte) {
  struct Case {
    const char* what;
    Strings keywords;  // with "Keyword" names
    int type;
    bool structuralIndex;
    bool index;
    uint32_t extraCase;  // a case beyond the data file's records
    bool locked;         // another writer holds the data file
    bool answer;         // to the question, when it comes
    const char* message;
  };
  const Case cases[] = {
      {"no", {"HAPPY"}, kExportFrequency, false, false, 0, false, false, nullptr},
      {"protected", {"HAPPY", "REGION"}, kExportFrequency, false, false, 0, false, true,
       "REGION is a text, cross-tabulation or weight"},
      {"weight", {"WEIGHT"}, kExportFrequency, false, false, 0, false, true,
       "WEIGHT is a text, cross-tabulation or weight"},
      {"text", {"TEXT"}, kExportFrequency, false, false, 0, false, true, "TEXT is a text, cross-tabulation or weight"},
      {"non-numeric", {"NOTE"}, kExportFrequency, false, false, 0, false, true, "NOTE is not numeric"},
      {"narrow", {"HAPPY"}, kExportPercent, false, false, 0, false, true, "HAPPY is too narrow"},
      {"index", {"AGE"}, kExportFrequency, false, true, 0, false, true,
       "AGE cannot be written: the index SURVEY.IDX reads it"},
      {"cdx", {"HAPPY"}, kExportFrequency, true, false, 0, false, true, "structural index (.CDX)"},
      {"beyond", {"HAPPY"}, kExportFrequency, false, false, 9, false, true, "Please recount"},
      {"locked", {"HAPPY"}, kExportFrequency, false, false, 0, true, true, "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    std::unique_ptr<DbfTable> otherWriter;
    if (c.locked) otherWriter = DbfTable::Open(f.data, DbfTable::Mode::Write);
    if (c.index) fs::copy_file(test::Fixture("idx/noncompact_for.idx"), f.dirs.root() / "data/SURVEY.IDX");
    if (c.structuralIndex) {
      f.dm.CloseTables();
      std::string bytes = test::ReadBytes(f.data);
      bytes[28] = 0x01;
      WriteFileBytesAtomic(f.data, bytes);
      f.dm.OpenTable1(f.data);
    }
    if (c.extraCase) {
      // The store of a count over more records than the file now holds.
      f.store = MakeStore(false, f.dirs.folders.tempFolder, c.extraCase);
    }
    const auto before = FolderBytes(f.dirs.root() / "data");
    // Only a locked file is found after the question.
    if (!c.message || c.locked) f.ui.Queue(c.answer);
    DataExportInput in = f.Input();
    in.Keywords = c.keywords;
    const ExportChoice choice = Choice(c.type, false);
    EXPECT_FALSE(ExportAppend(in, choice, f.ui));
    if (c.message) {
      EXPECT_TRUE(f.ui.Saw(c.message)) << testing::PrintToString(f.ui.shown);
    }
    EXPECT_TRUE(f.ui.AllAnswersUsed());
    EXPECT_EQ(FolderBytes(f.dirs.root() / "data"), before);
    EXPECT_TRUE(f.dm.Table1Active());
  }
}

}  // namespace lexi

namespace lexi {

TEST(DataExport, NonNumericCrossVariablesKeepTheirKind) {
  using namespace data_export_test;
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  const fs::path data = dirs.root() / "data/DATES.DBF";
  fs::create_directories(data.parent_path());
  {
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 20, 0}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"TAG", 'C', 6, 0}});
    for (int i = 0; i < 2; ++i) {
      t->Append();
      t->SetString(0, "text");
      t->Post();
    }
  }
  TDM dm(ui);
  dm.OpenTable1(data);
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 3;
  CaseRecordStore store(layout, false);
  store.BeginCase(1, {CrossValue::Txt("20240131"), CrossValue::Txt("T"), CrossValue::Txt("a,b")});
  store.AddCount("CAT", 1, 1, 1);
  store.EndCase(2);
  store.BeginCase(2, {CrossValue::Empty(), CrossValue::Txt("F"), CrossValue::Empty()});
  store.EndCase(1);
  store.Finish();
  DataExportInput in;
  in.Store = &store;
  in.Keywords = {"CAT"};
  in.CrossVariables = {"WHEN", "OK", "TAG"};
  in.TextVariables = {"TEXT"};
  in.DataFileName = data;
  in.DM = &dm;
  ASSERT_TRUE(ExportToNewFile(in, Choice(kExportFrequency, true), dirs.root() / "kinds", 1, ui));
  EXPECT_EQ(test::DbfReadback(dirs.root() / "kinds.DBF"),
            "version 03\nfields CASENO:N:6:0 WHEN:D:8:0 OK:L:1:0 TAG:C:6:0 WORD1:B:8:0\n"
            "[1, \"2024-01-31\", true, \"a,b\", 1.0]\n[2, null, false, \"\", 0.0]\n");
  // In a delimited file: the texts, the one holding the delimiter quoted.
  ASSERT_TRUE(ExportToNewFile(in, Choice(kExportFrequency, true), dirs.root() / "kinds.csv", 3, ui));
  EXPECT_EQ(test::ReadBytes(dirs.root() / "kinds.csv"),
            "CASENO,WHEN,OK,TAG,WORD1\r\n1,20240131,T,\"a,b\",1\r\n2,,F,,0\r\n");
}

}  // namespace lexi

namespace lexi {
namespace data_export_test {

// A data file of 2,000 records with a memo field, and a count of every
// other record: the append changes many records and the memo file is part
// of the set.
fs::path MakeLargeDataFile(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path p = folder / "LARGE.DBF";
  auto t = DbfTable::Create(p, {{"TEXT", 'M', 10, 0}, {"GROUP", 'N', 3, 0}, {"HAPPY", 'N', 5, 0}});
  for (int i = 0; i < 2000; ++i) {
    t->Append();
    t->SetMemo(0, "happy and sad text " + std::to_string(i));
    t->SetNumber(1, i % 7);
    t->SetNumber(2, 99);
    t->Post();
  }
  t->Close();
  WriteTextLines(folder / "LARGE.STR", {"1111111", "GROUP\t1\t0\t3\t0\t\t1\t\t1\t\t-1\t0\t0\tGroup of case"});
  return p;
}

std::unique_ptr<CaseRecordStore> MakeLargeStore(const fs::path& temp) {
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 1;
  auto s = std::make_unique<CaseRecordStore>(layout, false, temp);
  for (uint32_t rec = 1; rec <= 2000; rec += 2) {
    s->BeginCase(rec, {CrossValue::Num(rec % 7)});
    for (uint32_t k = 0; k < rec % 4; ++k) s->AddCount(k % 2 ? "SAD" : "HAPPY", 1, 1, 1);
    s->EndCase(10);
  }
  s->Finish();
  return s;
}

}  // namespace data_export_test

// An append killed at any moment leaves the data file, its memo file and
// its ".STR" wholly as they were or wholly appended (HAPPY is replaced, SAD
// added), once the next opening has cleaned up.
TEST(DataExport, AnAppendKilledAtAnyMomentLeavesTheWholeOldOrNewSet) {
  test::TestFolders dirs;
  const fs::path data = MakeLargeDataFile(dirs.root() / "data");
  const auto store = MakeLargeStore(dirs.folders.tempFolder);
  const test::KillRuns runs = test::CheckKilledRuns(
      data,
      [&](const fs::path& file, int killAtPump) {
        test::ScriptedUiServices ui;
        int pumps = 0;
        test::KillAtPump(ui, killAtPump, pumps);
        TDM dm{ui};
        dm.OpenTable1(file);
        DataExportInput in;
        in.Store = store.get();
        in.Keywords = {"HAPPY", "SAD"};
        in.CrossVariables = {"GROUP"};
        in.TextVariables = {"TEXT"};
        in.DataFileName = file;
        in.DM = &dm;
        ui.Queue(true);
        EXPECT_TRUE(ExportAppend(in, Choice(kExportFrequency, false), ui)) << testing::PrintToString(ui.shown);
        return pumps;
      },
      6, 6);
  EXPECT_EQ(runs.wholeOld + runs.wholeNew, 12);
  EXPECT_GE(runs.wholeOld, 6);  // every kill at a pump comes before the set is put in place
}

// The delimited files are written straight from the matrix; the grid
// writer that every other grid uses is the reference, cell for cell: quoted
// texts, fractions with either separator, negative, tiny and huge values.
TEST(DataExport, TheDelimitedWriterWritesWhatTheGridWriterWrites) {
  test::TestFolders dirs;
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 2;
  CaseRecordStore store(layout, false, dirs.folders.tempFolder);
  store.BeginCase(7, {CrossValue::Num(-1.5), CrossValue::Txt("say \"hi\"; a,b\tc")});
  store.AddCount("HAPPY", 1, 1, -2.5);
  store.AddCount("2ND", 1, 1, 3e15);
  store.EndCase(3);
  store.BeginCase(2, {CrossValue::Num(1e-7), CrossValue::Empty()});
  store.AddCount("SAD", 1, 1, 1.0 / 3);
  store.AddCount("INTERNATIONALLY", 1, 1, 1e-9);
  store.EndCase(7);
  store.BeginCase(9, {CrossValue::Num(0), CrossValue::Txt("plain")});
  store.EndCase(0);
  store.Finish();
  const Strings headings = {"CASENO", "GROUP", "REGION", "HAPPY", "SAD", "A,B", "Q\"UOTE", "2ND"};
  for (int type : {kExportFrequency, kExportOccurrence, kExportPercent})
    for (char delimiter : {'\t', ',', ';'})
      for (char decimal : {'.', ','}) {
        if (delimiter == decimal) continue;
        SCOPED_TRACE(std::to_string(type) + " [" + delimiter + "] [" + decimal + "]");
        const DataMatrix m = DataMatrix::Build(store, kKeywords, type, false);
        const fs::path direct = dirs.root() / "direct.txt", grid = dirs.root() / "grid.txt";
        {
          AtomicFileWriter out(direct);
          WriteMatrixDelimited(m, headings, delimiter, decimal, out);
          out.Commit();
        }
        {
          AtomicFileWriter out(grid);
          WriteGridDelimited(DataMatrixGrid(m, headings, decimal), delimiter, out);
          out.Commit();
        }
        EXPECT_EQ(test::ReadBytes(direct), test::ReadBytes(grid));
      }
}

// The new host data file and the append write their records a megabyte at
// a time, not with a write (and a read, and the count) per record.
TEST(DataExport, TheExportsWriteTheirRecordsInBatches) {
  Fixture f;
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 2;
  CaseRecordStore store(layout, false, f.dirs.folders.tempFolder);
  // 5 cases on the data file's records, counted 400 times over.
  for (int i = 0; i < 2000; ++i) {
    store.BeginCase(static_cast<uint32_t>(1 + i % 5), {CrossValue::Num(1), CrossValue::Txt("North")});
    store.AddCount(kKeywords[static_cast<size_t>(i % 5)], 1, 1, 1);
    store.EndCase(1);
  }
  store.Finish();
  DataExportInput in = f.Input();
  in.Store = &store;
  const fs::path out = f.dirs.root() / "out";
  fs::create_directories(out);
  test::FailingFileCalls calls;
  calls.FailAt(0);
  ASSERT_TRUE(ExportToNewFile(in, Choice(kExportFrequency, true), out / "NEW.DBF", 1, f.ui));
  EXPECT_EQ(test::DbfReadback(out / "NEW.DBF").substr(0, 11), "version 03\n");
  EXPECT_LT(calls.Count(), 40) << testing::PrintToString(calls.Calls());
  calls.FailAt(0);
  f.ui.Queue(true);
  ASSERT_TRUE(ExportAppend(in, Choice(kExportFrequency, true, "KW"), f.ui)) << testing::PrintToString(f.ui.shown);
  EXPECT_LT(calls.Count(), 40) << testing::PrintToString(calls.Calls());
}

// Every call of an append that changes a file, failed in turn: the data
// file, its memo file and its ".STR" stay as they were, the failure names
// the data file and the system's reason, and "Data saved" is not shown.
TEST(DataExport, EveryFailingCallOfAnAppendLeavesTheFilesAsTheyWere) {
  test::TestFolders dirs;
  const fs::path folder = dirs.root() / "data";
  const auto store = MakeStore(false, dirs.folders.tempFolder);
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            MakeDataFile(folder);
          },
      .operation =
          [&] {
            test::ScriptedUiServices ui;
            TDM dm{ui};
            dm.OpenTable1(folder / "SURVEY.DBF");
            DataExportInput in;
            in.Store = store.get();
            in.Keywords = kKeywords;
            in.CrossVariables = {"GROUP", "REGION"};
            in.DataFileName = folder / "SURVEY.DBF";
            in.DM = &dm;
            ui.Queue(true);
            const bool saved = ExportAppend(in, Choice(kExportFrequency, true, "KW"), ui);
            std::string told;
            for (const std::string& s : ui.shown) told += s + "\n";
            for (const std::string& s : ui.statusTexts) told += s + "\n";
            return told + (saved ? "export complete" : "");
          },
      .fileNames = {"SURVEY.DBF"},
      .successTexts = {"Data saved", "export complete"},
  });
  // Opening the data file; the new table with its values (work file,
  // write, mode, flush, rename); opening it; the ".STR" (open, write,
  // flush); the table's flush; the list (open, write, flush); the folder's
  // flush; the two renames. The values go into the copy, not a write per
  // record.
  EXPECT_GE(points, 17);
}

}  // namespace lexi
