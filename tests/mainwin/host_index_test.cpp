// The host's index: which file, which order, which filter.
#include "mainwin/HostIndex.h"

#include <gtest/gtest.h>

#include "platform/DbfTable.h"
#include "platform/IdxHeader.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace host_index_test {

namespace fs = std::filesystem;

TEST(HostIndex, ConditionsBecomeFilters) {
  struct {
    const char* condition;
    const char* filter;
  } cases[] = {
      {"!DELETED()", ""},
      {"  !deleted( )  ", ""},
      {"", ""},
      {"(AGE>30) AND !DELETED()", "AGE>30"},
      {"(AGE > 30) .and. .NOT. DELETED()", "AGE > 30"},
      {"!DELETED() AND (AGE>30)", "AGE>30"},
      {"(SEX=1 .AND. AGE>2)", "SEX=1 .AND. AGE>2"},
      {"AGE>3", "AGE>3"},                                  // short conditions are filters too
      {"(A=1) OR (B=2)", "(A=1) OR (B=2)"},                // outer parentheses of parts stay
      {"A=1 OR B=2 AND !DELETED()", "A=1 OR B=2 AND !DELETED()"},  // a top-level OR keeps it whole
      {"NAME='X AND !DELETED()'", "NAME='X AND !DELETED()'"},      // inside a string
      {"(A=1 AND !DELETED())", "A=1 AND !DELETED()"},             // not at the top level
      {"BRAND=1 AND LAND=2 AND !DELETED()", "BRAND=1 AND LAND=2"},
      {"(A=1) AND (B=2)", "(A=1) AND (B=2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostFilterFromCondition(c.condition), c.filter) << c.condition;
}

TEST(HostIndex, TheIndexFileComesFromTheHostSettings) {
  test::TestFolders dirs;
  fs::path data = dirs.Write("data/SURVEY.DBF", "");
  const fs::path& settings = dirs.folders.settingsFolder;
  // No settings file and no index: the data file's own ".IDX" (to be created).
  EXPECT_EQ(HostIndexFileName(data, settings), dirs.root() / "data/SURVEY.IDX");
  dirs.Write("data/survey.idx", "");
  EXPECT_EQ(HostIndexFileName(data, settings), dirs.root() / "data/survey.idx");
  // The host's choice, found regardless of letter case.
  dirs.Write("settings/Kestrona Research/VORQA32.INI", "[lexitune]\r\nindexname=ByAge\r\n");
  dirs.Write("data/BYAGE.IDX", "");
  EXPECT_EQ(HostIndexFileName(data, settings), dirs.root() / "data/BYAGE.IDX");
  // A chosen index that does not exist, or a path leading elsewhere: the own ".IDX".
  dirs.Write("settings/Kestrona Research/VORQA32.INI", "[Lexitune]\r\nIndexName=Missing\r\n");
  EXPECT_EQ(HostIndexFileName(data, settings), dirs.root() / "data/survey.idx");
  dirs.Write("elsewhere/BYAGE.IDX", "");
  dirs.Write("settings/Kestrona Research/VORQA32.INI", "[Lexitune]\r\nIndexName=..\\elsewhere\\BYAGE\r\n");
  EXPECT_EQ(HostIndexFileName(data, settings), dirs.root() / "data/BYAGE.IDX");
}

// A data file of four cases, the third deleted.
fs::path PeopleTable(const test::TestFolders& dirs) {
  fs::path path = dirs.root() / "data/PEOPLE.DBF";
  fs::create_directories(path.parent_path());
  auto t = DbfTable::Create(path, {{"NAME", 'C', 6, 0}, {"AGE", 'N', 3, 0}});
  const std::pair<const char*, int> rows[] = {{"bob", 40}, {"Al", 25}, {"cy", 70}, {"Di", 33}};
  for (const auto& [name, age] : rows) {
    t->Append();
    t->SetString(0, name);
    t->SetNumber(1, age);
    t->Post();
  }
  t->Go(3);
  t->Delete();
  t->Close();
  return path;
}

TEST(HostIndex, AnIndexWithAForConditionGivesItsOrderAndFilter) {
  test::TestFolders dirs;
  fs::path data = PeopleTable(dirs);
  auto table = DbfTable::Open(data);
  HostIndex none = OpenHostIndex(*table, data, dirs.folders.settingsFolder);
  EXPECT_EQ(none.IndexFileName, fs::path());
  EXPECT_EQ(none.Order->Name(), "MAIN");
  EXPECT_EQ(none.Order->Records(), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_FALSE(none.FilterActive);

  // The host's index: UPPER(NAME) for "(AGE > 30) AND !DELETED()".
  fs::copy_file(test::Fixture("idx/noncompact_for.idx"), dirs.root() / "data/PEOPLE.IDX");
  HostIndex host = OpenHostIndex(*table, data, dirs.folders.settingsFolder);
  EXPECT_EQ(host.IndexFileName, dirs.root() / "data/PEOPLE.IDX");
  EXPECT_EQ(host.Order->Records(), (std::vector<uint32_t>{1, 4}));  // BOB, DI
  EXPECT_EQ(host.FilterExpression, "AGE > 30");
  EXPECT_TRUE(host.FilterActive);

  // An index whose key the table cannot evaluate is an error.
  fs::copy_file(test::Fixture("idx/noncompact_plain.idx"), dirs.root() / "data/PEOPLE.IDX",
                fs::copy_options::overwrite_existing);
  EXPECT_THROW(OpenHostIndex(*table, data, dirs.folders.settingsFolder), XbaseExprError);
}

}  // namespace host_index_test
}  // namespace lexi
