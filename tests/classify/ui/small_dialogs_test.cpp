// The small dialogs of the classification: the names predictions are saved
// under, the selection criteria, the file list and the test database.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <fstream>

#include "classify/ClassificationDialogRules.h"
#include "classify/ui/FileListDialog.h"
#include "classify/ui/SaveClassDialog.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SplitDialog.h"
#include "engine/ui/QtText.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace small_dialogs_test {

namespace fs = std::filesystem;

// Builds the dialog with CLASS as the class variable's name; each error message reaches the
// scripted services and lands in ui.shown as "error: " plus its text.
TEST(SaveClassDialog, NamesAreCheckedBeforeOk) {
  test::ScriptedUiServices ui;
  TSaveClassDlg dlg(ui, "CLASS");
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.windowTitle(), "Save classification data");
  EXPECT_TRUE(dlg.SavePredicted->isChecked());
  EXPECT_FALSE(dlg.SaveScores->isChecked());
  // The prefix box takes three fewer characters than the name box.
  EXPECT_EQ(dlg.VarName->maxLength(), 10);
  EXPECT_EQ(dlg.VarPrefix->maxLength(), 7);

  // Typed keys: letters (upper-cased), digits and "_"; nothing else.
  QTest::keyClicks(dlg.VarName, "p-r d.1_");
  // Each typed key is filtered on its own: "-", " " and "." are dropped, letters are upper-cased,
  // and digits and "_" stay.
  EXPECT_EQ(dlg.VarName->text(), "PRD1_");
  QTest::keyClick(dlg.VarName, Qt::Key_Backspace);
  EXPECT_EQ(dlg.VarName->text(), "PRD1");
  // Pasted text is held to the same characters.
  for (QLineEdit* box : {dlg.VarName, dlg.VarPrefix}) {
    box->clear();
    // A paste holding any character outside the allowed set is refused whole, so the cleared box
    // stays empty; typed keys would have lost only the bad characters.
    QApplication::clipboard()->setText("s-c \xe9");
    box->paste();
    EXPECT_EQ(box->text(), "");
    // A paste made only of allowed characters goes in upper-cased.
    QApplication::clipboard()->setText("sc_1");
    box->paste();
    EXPECT_EQ(box->text(), "SC_1");
  }

  struct Case {
    bool predicted;
    const char* name;
    bool scores;
    const char* prefix;
    bool ok;
  };
  // OK needs at least one box ticked, and each ticked box needs two or more characters. For
  // example, {false, "P", false, "SC"} is refused because nothing is ticked, even though "SC"
  // would pass. {true, "PR", true, "S"} is refused because the prefix has one character.
  for (const Case& c : {Case{true, "P", false, "", false}, Case{true, "PR", false, "", true},
                        Case{false, "P", false, "SC", false}, Case{false, "", true, "S", false},
                        Case{false, "", true, "SC", true}, Case{true, "PR", true, "S", false},
                        Case{true, "PR", true, "SC", true}}) {
    dlg.SavePredicted->setChecked(c.predicted);
    dlg.VarName->setText(c.name);
    dlg.SaveScores->setChecked(c.scores);
    dlg.VarPrefix->setText(c.prefix);
    EXPECT_EQ(dlg.OKBtn->isEnabled(), c.ok) << c.name << "/" << c.prefix;
  }

  // OK with a name that is no field name, or the class variable's: the
  // message, and the dialog stays open.
  dlg.SavePredicted->setChecked(true);
  dlg.SaveScores->setChecked(false);
  // These names pass the length rule, so OK stays enabled. They are checked only on the click:
  // "1ST" begins with a digit, and "CLASS" is the class variable given to the constructor.
  for (const auto& [name, message] : std::vector<std::pair<const char*, const char*>>{
           {"1ST", "Invalid var name"}, {"CLASS", "Cannot overwrite this variable"}}) {
    dlg.VarName->setText(name);
    ASSERT_TRUE(dlg.OKBtn->isEnabled());
    // Cleared on each pass, so exactly one message is expected per click.
    ui.shown.clear();
    dlg.OKBtn->click();
    EXPECT_EQ(ui.shown, (std::vector<std::string>{std::string("error: ") + message}));
    EXPECT_TRUE(dlg.isVisible());
  }
  // Nine characters, within the limit of 10, and neither rule above applies, so the dialog accepts
  // and closes.
  dlg.VarName->setText("PREDICTED");
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
}

TEST(SelectFeaturesDialog, ChoicesEnableAndExcludeEachOther) {
  TSelectFeaturesDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Selection criteria");
  EXPECT_TRUE(dlg.SelectBtn->isChecked());
  EXPECT_EQ(dlg.NBFeatures->value(), 10);
  EXPECT_EQ(dlg.NBFeatures->singleStep(), 5);
  EXPECT_EQ(dlg.ContrastPCT->value(), 10);
  EXPECT_EQ(dlg.HighestLabel->text(), "highest values");
  // Prepare caps the feature count at the number given (7 here) and puts the method's name on the
  // test button.
  dlg.Prepare(7, "K-Nearest Neighbour");
  EXPECT_EQ(dlg.NBFeatures->maximum(), 7);
  EXPECT_EQ(dlg.TestBtn->text(), "Test K-Nearest Neighbour");

  // "Cycle through classes" and "Optimization" exclude each other.
  dlg.isCycle->setChecked(true);
  // The two boxes act like a radio pair: ticking either one unticks the other, in both directions.
  dlg.isCycle2->setChecked(true);
  EXPECT_FALSE(dlg.isCycle->isChecked());
  dlg.isCycle->setChecked(true);
  EXPECT_FALSE(dlg.isCycle2->isChecked());

  struct Case {
    QRadioButton* button;
    bool numberEnabled, testEnabled;
    SelectionCriteria::Mode mode;
  };
  // All disables the count controls but keeps Test enabled. None also disables Test. Select
  // enables everything.
  for (const Case& c : {Case{dlg.AllBtn, false, true, SelectionCriteria::Mode::All},
                        Case{dlg.NoneBtn, false, false, SelectionCriteria::Mode::None},
                        Case{dlg.SelectBtn, true, true, SelectionCriteria::Mode::Select}}) {
    c.button->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.NBFeatures, dlg.HighestLabel, dlg.OnStat, dlg.isCycle})
      EXPECT_EQ(w->isEnabled(), c.numberEnabled) << c.button->text().toStdString();
    EXPECT_EQ(dlg.TestBtn->isEnabled(), c.testEnabled);
    EXPECT_EQ(dlg.Criteria().How, c.mode);
  }
  // Select is the mode left by the loop. isCycle is still ticked from above, so the criteria
  // report cycling without optimization.
  dlg.NBFeatures->setValue(6);
  dlg.OnStat->setCurrentIndex(2);
  const SelectionCriteria criteria = dlg.Criteria();
  EXPECT_EQ(criteria.Count, 6);
  EXPECT_EQ(criteria.By, SelectionCriteria::Statistic::Biserial);
  EXPECT_TRUE(criteria.CycleThroughClasses);
  EXPECT_FALSE(criteria.Optimization);
}

TEST(FileListDialog, AddedFilesLeaveTheFileBox) {
  test::TestFolders dirs;
  const fs::path folder = dirs.root() / "docs";
  // A folder named to match "*.txt" checks that only files are listed.
  fs::create_directories(folder / "sub.txt");  // a folder is never offered
  for (const char* name : {"a.txt", "B.RTF", "c.pdf", "d.xyz", "e.HTML", "noext"}) std::ofstream(folder / name) << "x";
  TFileListDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "File list");
  EXPECT_EQ(dlg.AddText->text(),
            "Select the file(s) you want to classify, then click the Add button to add those files to the list.  ");
  EXPECT_EQ(dlg.DeleteText->text(), "To remove files from this list, select them and click the Delete button.");
  ASSERT_EQ(dlg.MaskBox->count(), 8);
  EXPECT_EQ(dlg.MaskBox->itemText(0), "*.txt;*.rtf;*.doc;*.htm;*.html;*.wpd;*.pdf");
  EXPECT_EQ(dlg.MaskBox->itemText(7), "*.*");
  // Before SetFolder, the dialog starts in the user's home folder.
  EXPECT_EQ(dlg.Folder(), fs::path(QDir::homePath().toStdString()));
  dlg.SetFolder(folder);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto names = [&] {
    std::vector<std::string> n;
    for (int i = 0; i < dlg.FileBox->count(); ++i) n.push_back(dlg.FileBox->item(i)->text().toStdString());
    return n;
  };
  // With the first mask, d.xyz and noext are left out. Extensions match regardless of case. B.RTF
  // sorts before a.txt, as in byte order.
  EXPECT_EQ(names(), (std::vector<std::string>{"B.RTF", "a.txt", "c.pdf", "e.HTML"}));
  dlg.MaskBox->setCurrentIndex(7);
  // "*.*" also takes the file without an extension, giving all six files but not the folder.
  EXPECT_EQ(names().size(), 6u);
  dlg.MaskBox->setCurrentIndex(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt"}));
  dlg.MaskBox->setCurrentIndex(0);

  // With nothing selected in either list, both buttons are disabled.
  EXPECT_FALSE(dlg.AddBtn->isEnabled());
  EXPECT_FALSE(dlg.DeleteBtn->isEnabled());
  dlg.FileBox->item(1)->setSelected(true);  // a.txt
  dlg.FileBox->item(2)->setSelected(true);  // c.pdf
  ASSERT_TRUE(dlg.AddBtn->isEnabled());
  dlg.AddBtn->click();
  // Files() gives full paths in the order they were added.
  EXPECT_EQ(dlg.Files(), (std::vector<fs::path>{folder / "a.txt", folder / "c.pdf"}));
  // The added files leave the file box, and with them the selection, so Add is disabled again.
  EXPECT_EQ(names(), (std::vector<std::string>{"B.RTF", "e.HTML"}));
  EXPECT_FALSE(dlg.AddBtn->isEnabled());
  // Another mask does not offer the chosen files either.
  dlg.MaskBox->setCurrentIndex(7);
  // Six files less the two already chosen.
  EXPECT_EQ(names().size(), 4u);
  dlg.MaskBox->setCurrentIndex(0);

  // FileList holds the chosen files, and its item 0 is a.txt.
  dlg.FileList->item(0)->setSelected(true);
  ASSERT_TRUE(dlg.DeleteBtn->isEnabled());
  dlg.DeleteBtn->click();
  EXPECT_EQ(dlg.Files(), (std::vector<fs::path>{folder / "c.pdf"}));
  // The removed file returns to the file box in its sorted place.
  EXPECT_EQ(names(), (std::vector<std::string>{"B.RTF", "a.txt", "e.HTML"}));

  // The caller's list replaces what the dialog held.
  dlg.SetFiles({folder / "B.RTF"});
  // c.pdf leaves the chosen list and is offered again, while B.RTF is no longer offered.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "c.pdf", "e.HTML"}));
}

TEST(SplitDialog, ADamagedTableKeepsThePreviousChoice) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  const fs::path good = dirs.root() / "GOOD.DBF", bad = dirs.root() / "BAD.DBF";
  // The table has two character-type fields (C and M) and one numeric field. The text list shows
  // the two, so the numeric field is not offered as text.
  DbfTable::Create(good, {{"TEXT", 'C', 30, 0}, {"NOTE", 'M', 10, 0}, {"GROUP", 'N', 3, 0}})->Close();
  std::ofstream(bad) << "not a table";
  // The field names given here are preselected when the chosen table has fields of those names.
  TSplitDlg dlg(ui, dirs.root() / "data" / "MAIN.DBF", "NOTE", "GROUP");
  EXPECT_EQ(dlg.windowTitle(), "Test database");
  EXPECT_TRUE(dlg.FileName->isReadOnly());
  // The file name can only be set through Browse, and OK waits for it.
  EXPECT_FALSE(dlg.OKBtn->isEnabled());

  // The queued path answers the next open-file dialog, which is recorded as "open: Open".
  ui.Queue(good);
  ASSERT_TRUE(dlg.Browse());
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"open: Open"}));
  EXPECT_EQ(dlg.TextField(), "NOTE");
  EXPECT_EQ(dlg.ClassField(), "GROUP");
  EXPECT_EQ(dlg.TextList->count(), 2);
  EXPECT_TRUE(dlg.OKBtn->isEnabled());

  ui.Queue(bad);
  EXPECT_FALSE(dlg.Browse());
  ASSERT_FALSE(ui.shown.empty());
  // rfind from position 0 checks that the message begins with this text, whatever detail follows.
  EXPECT_EQ(ui.shown.back().rfind("error: The test data file BAD.DBF cannot be read", 0), 0u) << ui.shown.back();
  // A failed Browse keeps the table and fields chosen before.
  EXPECT_EQ(dlg.Table(), good);
  EXPECT_EQ(dlg.TextField(), "NOTE");

  dlg.HelpBtn->click();
  EXPECT_EQ(ui.shown.back(), "help: " + std::to_string(TSplitDlg::kHelpTopic));
  // The topic number must have its page among the shipped help files.
  EXPECT_TRUE(fs::exists(fs::path(LEXI_SOURCE_DIR) / "data/shipped/Help" /
                         (std::to_string(TSplitDlg::kHelpTopic) + ".html")));
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(ClassificationDialogRules, FileMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // A file matches if it matches any ";"-separated mask. Extensions compare without regard to case
  // and must end the name, so "*.txt" rejects a.txt.bak and "*.doc" rejects x.docx. "*.*" accepts
  // a name with no extension.
  for (const Case& c : {Case{"a.TXT", "*.txt", true}, Case{"a.txt.bak", "*.txt", false},
                        Case{"page.htm", "*.html;*.htm", true}, Case{"page.html", "*.html;*.htm", true},
                        Case{"noext", "*.*", true}, Case{"x.wpd", "*.txt;*.rtf;*.doc;*.htm;*.html;*.wpd;*.pdf", true},
                        Case{"x.docx", "*.doc", false}})
    EXPECT_EQ(FileMatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace small_dialogs_test
}  // namespace lexi
