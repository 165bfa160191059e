// The case list window on a fixture data file: the describing variables
// checked from the command line, the listing and its search again, and the
// listing saved as rich text (read back with Debian's unrtf).
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/ui/CheckComboBox.h"
#include "engine/ui/QtText.h"
#include "maps/CaseList.h"
#include "maps/ui/CaseListWindow.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"
#include "tests/maps/HitFixtures.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_list_window_test {

namespace fs = std::filesystem;

struct Fixture {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  std::unique_ptr<DbfTable> table = DbfTable::Open(hit_fixtures::MakeDataFile(dirs.root()));
  VariableInfoList labels = hit_fixtures::Labels();

  // The command line: data file, TEXT and NOTE, "/", REGION (lower case as
  // typed).
  CaseListHost Host() {
    return CaseListHost{&ui, table.get(), &labels, {"HITS.DBF", "TEXT", "NOTE", "/", "region"}, {"TEXT", "NOTE"}};
  }
};

TEST(CaseListWindow, ListsTheCasesAndListsAgainWithOtherVariables) {
  Fixture f;
  TCaseListDlg w(f.Host());
  EXPECT_EQ(w.windowTitle(), "List of cases");
  w.PrepareCases(";Ann #1;Room #3 #5;gone #77;");
  EXPECT_EQ(w.CaseNumbers(), (std::vector<uint32_t>{1, 5}));
  // The fields other than memo fields; the cross variable checked.
  EXPECT_EQ(w.VarList->Items(), (std::vector<std::string>{"REGION", "NAME", "TEXT"}));
  EXPECT_EQ(w.VarList->CheckedItems(), (std::vector<std::string>{"REGION"}));
  EXPECT_EQ(FromQString(w.RecMemo->toPlainText()),
            "[CASE NO: 1   REGION: North]\n\nalpha beta\n\nfirst note\n\n"
            "[CASE NO: 5   REGION: South]\n\nbeta\n\nfifth, alpha\n\n");
  EXPECT_FALSE(w.SearchBtn->isEnabled());
  EXPECT_TRUE(w.RecMemo->isReadOnly());
  // Another variable checked: "&Search" lists again.
  w.VarList->SetChecked(1, true);
  EXPECT_TRUE(w.SearchBtn->isEnabled());
  w.SearchBtn->click();
  EXPECT_FALSE(w.SearchBtn->isEnabled());
  EXPECT_TRUE(FromQString(w.RecMemo->toPlainText()).starts_with("[CASE NO: 1   REGION: North   NAME: Ann]\n"));

  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/case_list.png")));
}

TEST(CaseListWindow, SavedAsRichTextOrAClearMessage) {
  Fixture f;
  TCaseListDlg w(f.Host());
  w.PrepareCases(";#2;#4;");
  const fs::path file = f.dirs.root() / "cases.rtf";
  f.ui.Queue(file);
  w.SaveBtn->click();
  EXPECT_EQ(w.SaveBtn->text(), "Save KWIC list");
  EXPECT_EQ(f.ui.lastSaveChoice.caption, "Save KWIC list");
  EXPECT_EQ(f.ui.lastSaveChoice.filter, "RTF Document|*.rtf");
  EXPECT_EQ(f.ui.lastSaveChoice.defaultExtension, "RTF");
  // unrtf's text rendering joins runs of spaces into one.
  const std::string text = test::RunCommand("unrtf --text " + file.string());
  size_t at = 0;
  for (const char* line : {"[CASE NO: 2 REGION: South]", "alpha gamma", "second note", "[CASE NO: 4 REGION: 3]",
                           "alpha", "fourth"}) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found + 1;
  }
  // Every character is there, spaces included.
  EXPECT_EQ(ReadRtf(ReadFileBytes(file)).text,
            "[CASE NO: 2   REGION: South]\r\n\r\nalpha gamma\r\n\r\nsecond note\r\n\r\n"
            "[CASE NO: 4   REGION: 3]\r\n\r\nalpha\r\n\r\nfourth\r\n\r\n");
  // A name that cannot be written (a folder holds it): named in the
  // message, and what held the name is left as it was.
  const fs::path taken = f.dirs.root() / "taken.rtf";
  fs::create_directories(taken / "inside");
  f.ui.Queue(taken);
  w.SaveBtn->click();
  EXPECT_TRUE(f.ui.Saw("taken.rtf"));
  EXPECT_TRUE(fs::is_directory(taken / "inside"));
}

}  // namespace case_list_window_test
}  // namespace lexi
