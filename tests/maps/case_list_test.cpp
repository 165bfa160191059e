// The case list of a case cluster: the record numbers read from the
// cluster's case names, and the listing of headers and texts.
#include <gtest/gtest.h>

#include <optional>

#include "maps/CaseList.h"
#include "platform/DbfTable.h"
#include "tests/maps/HitFixtures.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_list_test {

TEST(CaseList, RecordNumberOfACaseName) {
  struct Case {
    const char* name;
    uint32_t records;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"label #12", 20, 12},   {"#15", 20, 15},           {"Room #3 #12", 20, 12},  // the last "#" counts
      {"x #20", 20, 20},       {"x #21", 20, std::nullopt}, {"#0", 20, std::nullopt},
      {"no number", 20, std::nullopt}, {"x #", 20, std::nullopt}, {"x #1a", 20, std::nullopt},
      {"x #99999999999", 20, std::nullopt}, {" #7 ", 20, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(CaseRecordOfName(c.name, c.records), c.expected) << c.name;
}

TEST(CaseList, SelectionKeepsItsOrderAndSkipsWhatIsNoRecord) {
  EXPECT_EQ(ParseCaseSelection(";label #12;#15;", 20), (std::vector<uint32_t>{12, 15}));
  EXPECT_EQ(ParseCaseSelection(";b #9;Room #3 #2;outside #40;a #1;", 20), (std::vector<uint32_t>{9, 2, 1}));
  EXPECT_TRUE(ParseCaseSelection("", 20).empty());
  EXPECT_TRUE(ParseCaseSelection(";#3;", 0).empty());  // an empty data file has no record 3
}

struct DataFile {
  test::TestFolders dirs;
  std::unique_ptr<DbfTable> table = DbfTable::Open(hit_fixtures::MakeDataFile(dirs.root()));
  VariableInfoList labels = hit_fixtures::Labels();

  CaseListInput Input(std::vector<std::string> checked, std::vector<std::string> texts) {
    CaseListInput in;
    in.table = table.get();
    in.variables = &labels;
    in.checked = std::move(checked);
    in.textVariables = std::move(texts);
    return in;
  }
};

TEST(CaseList, FieldsThatDescribeACase) {
  DataFile f;
  // The memo field cannot describe a case.
  EXPECT_EQ(CaseListFields(*f.table), (std::vector<std::string>{"REGION", "NAME", "TEXT"}));
}

TEST(CaseList, ListingOfHeadersAndTexts) {
  DataFile f;
  // No checked variable.
  EXPECT_EQ(CaseListLines(f.Input({}, {"TEXT"}), {2}),
            (std::vector<std::string>{"[CASE NO: 2]", "", "alpha gamma", ""}));
  // Two checked variables in list order, with their labels; two text
  // variables, each followed by an empty line; the cases in the given order.
  EXPECT_EQ(CaseListLines(f.Input({"REGION", "NAME"}, {"TEXT", "NOTE"}), {4, 1}),
            (std::vector<std::string>{"[CASE NO: 4   REGION: 3   NAME: Di]", "", "alpha", "", "fourth", "",
                                      "[CASE NO: 1   REGION: North   NAME: Ann]", "", "alpha beta", "",
                                      "first note", ""}));
  // The order of the checked list decides; a blank value is empty.
  EXPECT_EQ(CaseListLines(f.Input({"NAME", "REGION"}, {}), {6}),
            (std::vector<std::string>{"[CASE NO: 6   NAME: Fay   REGION: ]", ""}));
  // A variable the file lacks is an error, not a silent listing.
  EXPECT_THROW(CaseListLines(f.Input({"NOSUCH"}, {"TEXT"}), {1}), std::exception);
}

}  // namespace case_list_test
}  // namespace lexi
