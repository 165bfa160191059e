// Writing the data file's classification back into it: the confirmation,
// the new fields as an independent reader sees them, the ".STR" and ".VLB"
// lines, the blank class of a text class variable, the refused names, and
// a refusal or a No that leaves every byte as it was.
#include "classify/ApplyExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace apply_export_test {

namespace fs = std::filesystem;

TEST(ExportConfirmation, CountsAndPlurals) {
  const std::map<std::pair<int, int>, std::string> cases = {
      {{1, 0}, "Do you want to create 1 new variable?"},
      {{2, 0}, "Do you want to create 2 new variables?"},
      {{0, 1}, "Do you want to overwrite 1 existing variable?"},
      {{0, 2}, "Do you want to overwrite 2 existing variables?"},
      {{1, 1}, "Do you want to create 1 new variable and overwrite 1 existing variable?"},
      {{2, 3}, "Do you want to create 2 new variables and overwrite 3 existing variables?"},
  };
  for (const auto& [counts, text] : cases) EXPECT_EQ(ExportConfirmation(counts.first, counts.second), text);
}

class ApplyExport : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto t = DbfTable::Create(dbf, {{"TEXT", 'M', 10, 0}, {"CLS", 'N', 4, 0}, {"SRC", 'C', 10, 0},
                                      {"WGT", 'N', 3, 0}, {"GRP", 'N', 2, 0}});
      const char* texts[] = {"one", "two", "three", "four"};
      const char* sources[] = {"alpha", "beta", "alpha", "gamma"};
      for (int i = 0; i < 4; ++i) {
        t->Append();
        t->SetMemo(0, texts[i]);
        t->SetNumber(1, 1 + i % 2);
        t->SetString(2, sources[i]);
        t->SetNumber(3, 1);
        t->Post();
      }
      t->Close();
    }
    WriteTextLines(folders.root() / "DATA.STR",
                   {"1111111", StrCountLine("TEXT", "The text"), StrCountLine("CLS", "The class"),
                    StrCountLine("SRC", "The source"), StrCountLine("WGT", "A weight"),
                    StrCountLine("GRP", "A group")});
    WriteTextLines(folders.root() / "DATA.VLB", {"CLS\t2", "1 = 'One'", "2 = 'Two'", "SRC\t1", "alpha = 'Alpha'"});
    dm.OpenTable1(dbf);
    Reload();
    target.DM = &dm;
    target.DataFileName = dbf;
    target.TextVariables = {"TEXT"};
    target.CrossVariables = {"CLS", "GRP"};
    target.WeightVariable = "WGT";
    target.ClassVariable = "CLS";
    target.Variables = &variables;
    target.ApplyCategoryFilter = [this] { ++filtersApplied; };
    target.ReloadVariables = [this] { Reload(); };
    rows.Records = {1, 3, 4};
    rows.Predicted = {"One", "Two", ""};
    rows.Scores = {{"0.25", "0.75"}, {"1.50", "-2.00"}, {"0.00", "0.00"}};
    rows.ClassLabels = {"One", "Two"};
  }
  void Reload() { variables.LoadVariableInfo(dbf, dm.FieldNames()); }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::directory_iterator(folders.root()))
      if (e.is_regular_file()) bytes[e.path().filename().string()] = test::ReadBytes(e.path());
    return bytes;
  }

  test::TestFolders folders;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path dbf = folders.root() / "DATA.DBF";
  VariableInfoList variables;
  PredictionTarget target;
  PredictionRows rows;
  int filtersApplied = 0;
};

TEST_F(ApplyExport, LabelsThatCannotBeWrittenAfterTheValuesSayTheResultsWereSaved) {
  const std::map<std::string, std::string> before = Files();
  const PredictionChoice choice{true, "PRED", true, "SC"};
  ui.Queue(true);
  test::FailingFileCalls calls;
  calls.FailFirst("write .DATA.STR.", ENOSPC);
  EXPECT_TRUE(ExportPredictions(target, choice, rows, ui));
  EXPECT_TRUE(calls.Fired());
  EXPECT_TRUE(ui.Saw("The data were saved to " + dbf.string() +
                     ", but the descriptions and value labels of the new variables were not: Cannot write file " +
                     (folders.root() / "DATA.STR").string() + ": No space left on device"))
      << ::testing::PrintToString(ui.shown);
  EXPECT_EQ(std::count(ui.statusTexts.begin(), ui.statusTexts.end(), "Data saved"), 0);
  const std::map<std::string, std::string> after = Files();
  EXPECT_EQ(after.at("DATA.STR"), before.at("DATA.STR"));
  EXPECT_EQ(after.at("DATA.VLB"), before.at("DATA.VLB"));
  EXPECT_NE(after.at("DATA.DBF"), before.at("DATA.DBF"));  // the values are in
}

TEST_F(ApplyExport, NewVariablesAreAddedDescribedAndFilled) {
  const PredictionChoice choice{true, "PRED", true, "SC"};
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, choice, rows, ui)) << ::testing::PrintToString(ui.shown);
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"ask: Do you want to create 3 new variables?"}));
  EXPECT_EQ(filtersApplied, 1);
  dm.CloseTables();
  // The new fields of the record that was not classified (2) are missing,
  // as is record 4's class, which has no prediction.
  EXPECT_EQ(test::DbfReadback(dbf),
            "version F5\n"
            "fields TEXT:M:10:0 CLS:N:4:0 SRC:C:10:0 WGT:N:3:0 GRP:N:2:0 PRED:N:6:0 SC1:B:8:0 SC2:B:8:0\n"
            "[\"one\", 1, \"alpha\", 1, null, 1, 0.25, 0.75]\n"
            "[\"two\", 2, \"beta\", 1, null, null, -1.66e+308, -1.66e+308]\n"
            "[\"three\", 1, \"alpha\", 1, null, 2, 1.5, -2.0]\n"
            "[\"four\", 2, \"gamma\", 1, null, null, 0.0, 0.0]\n");
  test::CheckGolden("classify", "export_new.STR", test::ReadBytes(folders.root() / "DATA.STR"));
  test::CheckGolden("classify", "export_new.VLB", test::ReadBytes(folders.root() / "DATA.VLB"));
  const int pred = variables.IndexOfVariable("PRED");
  ASSERT_GE(pred, 0);
  EXPECT_EQ(variables[pred].Label, "Prediction of CLS\t\t\t\t");  // the label field runs to the line's end
  EXPECT_EQ(variables.ValueLabelText("2", "PRED"), "Two");

  // Again: the three variables exist now and are overwritten.
  dm.OpenTable1(dbf);
  rows.Predicted = {"Two", "One", "Two"};
  ui.shown.clear();
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, choice, rows, ui));
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"ask: Do you want to overwrite 3 existing variables?"}));
  dm.CloseTables();
  const std::string again = test::DbfReadback(dbf);
  EXPECT_NE(again.find("[\"one\", 1, \"alpha\", 1, null, 2, 0.25, 0.75]"), std::string::npos) << again;
  EXPECT_NE(again.find("[\"three\", 1, \"alpha\", 1, null, 1, 1.5, -2.0]"), std::string::npos) << again;
  EXPECT_NE(again.find("[\"four\", 2, \"gamma\", 1, null, 2, 0.0, 0.0]"), std::string::npos) << again;
  test::CheckGolden("classify", "export_new.STR", test::ReadBytes(folders.root() / "DATA.STR"));
}

// A text class variable: its labels are no numbers, so the predicted class
// stays blank, the scores are written, and one message says so.
TEST_F(ApplyExport, ATextClassLeavesTheClassBlankButWritesTheScores) {
  target.ClassVariable = "SRC";
  target.CrossVariables = {"SRC"};
  rows.Predicted = {"Alpha", "beta", "gamma"};
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, {true, "PRED", true, "SC"}, rows, ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1],
            "warning: The predicted class was left blank in 3 records: the class of SRC is not a whole number that "
            "the variable PRED can hold. The scores were written.");
  dm.CloseTables();
  const std::string back = test::DbfReadback(dbf);
  EXPECT_NE(back.find("[\"one\", 1, \"alpha\", 1, null, null, 0.25, 0.75]"), std::string::npos) << back;
  EXPECT_NE(back.find("[\"three\", 1, \"alpha\", 1, null, null, 1.5, -2.0]"), std::string::npos) << back;
  // The value labels of the class variable follow the new variable.
  const std::string vlb = test::ReadBytes(folders.root() / "DATA.VLB");
  EXPECT_NE(vlb.find("PRED\t1\r\nalpha = 'Alpha'\r\n"), std::string::npos) << vlb;
}

// A class value too wide for N(6) is left blank too.
TEST_F(ApplyExport, AClassThatDoesNotFitIsLeftBlank) {
  rows.Predicted = {"1234567", "-99999", "2.5"};
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, {true, "PRED", false, ""}, rows, ui));
  EXPECT_TRUE(ui.Saw("left blank in 2 records")) << ::testing::PrintToString(ui.shown);
  dm.CloseTables();
  const std::string back = test::DbfReadback(dbf);
  EXPECT_NE(back.find("[\"three\", 1, \"alpha\", 1, null, -99999]"), std::string::npos) << back;
  EXPECT_NE(back.find("[\"one\", 1, \"alpha\", 1, null, null]"), std::string::npos) << back;
}

// Values are checked against the fields they go into before anything is
// written: the width counts the field's own decimals, an integer field takes
// no fraction. A score that does not fit refuses the export; a class that
// does not fit is left blank.
TEST_F(ApplyExport, ValuesAreCheckedAgainstExistingFieldsFirst) {
  dm.CloseTables();
  DbfAddFields(dbf, {{"PN", 'N', 5, 2}, {"SN1", 'N', 4, 2}, {"SN2", 'N', 4, 2}, {"SI1", 'I', 4, 0},
                     {"SI2", 'I', 4, 0}, {"SW1", 'N', 3, 0}, {"SW2", 'N', 3, 0}});
  dm.OpenTable1(dbf);
  Reload();
  const std::map<std::string, std::string> before = Files();
  struct Case {
    PredictionChoice choice;
    std::string message;
  } cases[] = {
      {{true, "PN", true, "SN"},
       "error: The variable SN2 cannot hold the score -2.00 of record 3. Please choose another variable. Nothing "
       "was changed."},
      {{false, "", true, "SI"},
       "error: The variable SI1 cannot hold the score 0.25 of record 1. Please choose another variable. Nothing "
       "was changed."},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    EXPECT_FALSE(ExportPredictions(target, c.choice, rows, ui)) << c.message;
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.message});
  }
  EXPECT_EQ(Files(), before);
  // 123 needs "123.00", six characters, in PN's five; the whole scores fit
  // SW1 and SW2 once rounded.
  rows.Predicted = {"One", "123", "Two"};
  ui.shown.clear();
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, {true, "PN", true, "SW"}, rows, ui)) << ::testing::PrintToString(ui.shown);
  EXPECT_TRUE(ui.Saw("left blank in 1 record:")) << ::testing::PrintToString(ui.shown);
  dm.CloseTables();
  const std::string back = test::DbfReadback(dbf);
  EXPECT_NE(back.find("[\"one\", 1, \"alpha\", 1, null, 1.0, null, null, 0, 0, 0, 1]"), std::string::npos) << back;
  EXPECT_NE(back.find("[\"three\", 1, \"alpha\", 1, null, null, null, null, 0, 0, 2, -2]"), std::string::npos)
      << back;
  EXPECT_NE(back.find("[\"four\", 2, \"gamma\", 1, null, 2.0, null, null, 0, 0, 0, 0]"), std::string::npos)
      << back;
}

// Record numbers the data file does not have are named, and the others are
// written.
TEST_F(ApplyExport, RecordsOutsideTheDataFileAreNamed) {
  rows.Records = {1, 0, 9};
  ui.Queue(true);
  ASSERT_TRUE(ExportPredictions(target, {true, "PRED", false, ""}, rows, ui));
  EXPECT_EQ(ui.shown.back(), "warning: The records 0 and 9 are not in the data file: their results were not saved.");
  dm.CloseTables();
  const std::string back = test::DbfReadback(dbf);
  EXPECT_NE(back.find("[\"one\", 1, \"alpha\", 1, null, 1]"), std::string::npos) << back;
  EXPECT_NE(back.find("[\"three\", 1, \"alpha\", 1, null, null]"), std::string::npos) << back;
}

// Refused names, a No, and a data file that cannot be opened for writing
// change nothing.
TEST_F(ApplyExport, RefusalsAndNoLeaveEveryFileAsItWas) {
  const std::map<std::string, std::string> before = Files();
  struct Case {
    PredictionChoice choice;
    std::string message;
  } cases[] = {
      {{true, "TEXT", false, ""}, "error: Cannot overwrite this variable"},
      {{true, "cls", false, ""}, "error: Cannot overwrite this variable"},
      {{true, "WGT", false, ""}, "error: Cannot overwrite this variable"},
      {{true, "GRP", false, ""}, "error: Cannot overwrite this variable"},
      {{true, "PRED", true, "GR"}, "error: Cannot overwrite this variable"},  // GR1 is a cross variable
      {{false, "", true, "1X"}, "error: Invalid var name"},
      {{false, "", true, "_X"}, "error: Invalid var name"},
      {{true, "SC1", true, "SC"}, "error: The variable SC1 is chosen twice."},
      {{true, "SRC", false, ""}, "error: The variable SRC is not numeric and cannot hold the results."},
  };
  target.CrossVariables = {"CLS", "GRP", "GR1"};
  for (const Case& c : cases) {
    ui.shown.clear();
    EXPECT_FALSE(ExportPredictions(target, c.choice, rows, ui)) << c.message;
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.message});
  }
  target.CrossVariables = {"CLS", "GRP"};
  ui.shown.clear();
  ui.Queue(false);
  EXPECT_FALSE(ExportPredictions(target, {true, "PRED", true, "SC"}, rows, ui));
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"ask: Do you want to create 3 new variables?"}));
  // Another writer holds the file.
  TDM other(ui);
  other.OpenTable1(dbf, DbfTable::Mode::Write);
  ui.shown.clear();
  ui.Queue(true);
  EXPECT_FALSE(ExportPredictions(target, {true, "PRED", true, "SC"}, rows, ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_NE(ui.shown[1].find("cannot be written"), std::string::npos) << ui.shown[1];
  EXPECT_NE(ui.shown[1].find("Nothing was changed."), std::string::npos) << ui.shown[1];
  other.CloseTables();
  dm.CloseTables();
  EXPECT_EQ(Files(), before);
}

}  // namespace apply_export_test
}  // namespace lexi
