// The export dialog of the data matrix offscreen: its controls, captions
// and defaults, the prefix's key filter, what is shown and enabled; and the
// main window's export menu running the export of a real count, to a new
// file and appended to the data file.
#include "mainwin/ui/SaveInfoDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/DataExport.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace data_export_dialog_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

Texts Items(const QComboBox& box) {
  Texts out;
  for (int i = 0; i < box.count(); ++i) out.push_back(FromQString(box.itemText(i)));
  return out;
}

// Confirms the export dialog once it is shown, after set(dialog).
void AnswerDialog(std::function<void(SaveInfoDialog&)> set) {
  QTimer::singleShot(0, [set] {
    auto* d = qobject_cast<SaveInfoDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    set(*d);
    d->OKBtn->click();
  });
}

}  // namespace data_export_dialog_test

using namespace data_export_dialog_test;

TEST(SaveInfoDialog, ControlsCaptionsDefaultsAndTheirRules) {
  AnalysisOptions options;
  SaveInfoDialog d(options, "/data/SURVEY.DBF");
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowTitle(), "Export to data file");
  EXPECT_EQ(d.AppendTo->text(), "Append to current file");
  EXPECT_EQ(d.CreateNew->text(), "Create a new data file");
  EXPECT_EQ(Items(*d.TypeOfData), (Texts{"Word frequency", "Case occurrence", "Percent of all words"}));
  EXPECT_EQ(d.UsePrefix->text(), "Prefix");
  EXPECT_EQ(d.UseWord->text(), "Keyword");
  // The defaults, as the options have them.
  EXPECT_TRUE(d.CreateNew->isChecked());
  EXPECT_TRUE(d.AppendTo->isEnabled());
  EXPECT_EQ(d.TypeOfData->currentIndex(), 0);
  EXPECT_TRUE(d.UsePrefix->isChecked());
  EXPECT_EQ(d.VarPrefix->text(), "WORD");
  EXPECT_EQ(d.VarPrefix->maxLength(), 6);
  EXPECT_TRUE(d.VarPrefix->isVisible());

  // Only letters, "_" and backspace reach the prefix.
  d.VarPrefix->clear();
  d.VarPrefix->setFocus();
  QTest::keyClicks(d.VarPrefix, "a1_B-c 9defgh");
  EXPECT_EQ(d.VarPrefix->text(), "a_Bcde");
  QTest::keyClick(d.VarPrefix, Qt::Key_Backspace);
  EXPECT_EQ(d.VarPrefix->text(), "a_Bcd");

  // "Keyword" hides the prefix; "Prefix" shows it again.
  d.UseWord->click();
  EXPECT_FALSE(d.VarPrefix->isVisible());
  d.UsePrefix->click();
  EXPECT_TRUE(d.VarPrefix->isVisible());

  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  EXPECT_TRUE(d.grab().save(QString::fromStdString((shots / "export_data_dialog.png").string())));

  // OK writes the options back.
  d.AppendTo->click();
  d.TypeOfData->setCurrentIndex(2);
  d.UseWord->click();
  d.accept();
  EXPECT_TRUE(options.AppendTo);
  EXPECT_EQ(options.TypeOfData, 2);
  EXPECT_FALSE(options.UsePrefix);
  EXPECT_EQ(options.VarPrefix, "a_Bcd");

  // The sibling program's temporary data file cannot be appended to.
  SaveInfoDialog z(options, "/tmp/x/zeptemp.dbf");
  z.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&z));
  EXPECT_FALSE(z.AppendTo->isEnabled());
  EXPECT_TRUE(z.CreateNew->isChecked());
  EXPECT_FALSE(z.VarPrefix->isVisible());
}

TEST(SaveInfoDialog, TheExportMenuExportsTheLastCount) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path data = dirs.root() / "data/NOTES.DBF";
  fs::create_directories(data.parent_path());
  {
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}, {"GROUP", 'N', 3, 0}});
    const std::pair<const char*, int> cases[] = {{"cat dog", 1}, {"cat bird cat", 2}, {"fish", 1}};
    for (const auto& [text, group] : cases) {
      t->Append();
      t->SetString(0, text);
      t->SetNumber(1, group);
      t->Post();
    }
  }
  dirs.Write("data/NOTES.OPT", "[Lexitune]\r\nMinFreq2=1\r\n");
  auto form = std::make_unique<TForm1>(std::vector<std::string>{data.string(), "TEXT", "/", "GROUP"}, dirs.folders,
                                       ui, dm);
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  ASSERT_FALSE(form->Finished());
  form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts
  FrequenciesPage& p = *form->FreqPage;

  Texts items;
  for (QAction* a : p.ExportMenu->actions()) items.push_back(FromQString(a->text()));
  EXPECT_EQ(items, (Texts{"Export data matrix...", "Export categorization model..."}));
  EXPECT_TRUE(p.ExportMatrix->isEnabled());
  EXPECT_TRUE(p.ExportModel->isEnabled());

  // A new comma-delimited file with the keywords as names.
  const fs::path out = dirs.root() / "out/matrix";
  fs::create_directories(out.parent_path());
  ui.Queue(test::SavedAs{out, 3});
  AnswerDialog([](SaveInfoDialog& d) {
    d.CreateNew->click();
    d.UseWord->click();
  });
  p.ExportMatrix->trigger();
  EXPECT_EQ(ui.lastSaveChoice.caption, "Save Word Frequency List As");
  EXPECT_EQ(ui.lastSaveChoice.filter, kDataExportFilter);
  EXPECT_EQ(ui.lastSaveChoice.initialFolder, data.parent_path());
  EXPECT_EQ(test::ReadBytes(dirs.root() / "out/matrix.CSV"),
            "CASENO,GROUP,BIRD,CAT,DOG,FISH\r\n1,1,0,1,1,0\r\n2,2,1,2,0,0\r\n3,1,0,0,0,1\r\n");

  // Appended to the data file, which is open again afterwards.
  ui.Queue(true);
  AnswerDialog([](SaveInfoDialog& d) {
    d.AppendTo->click();
    d.TypeOfData->setCurrentIndex(1);
    d.UsePrefix->click();
  });
  p.ExportMatrix->trigger();
  EXPECT_TRUE(ui.Saw("ask: Add 4 and replace 0 variables?")) << testing::PrintToString(ui.shown);
  ASSERT_TRUE(dm.Table1Active());
  DbfTable& t = dm.Table1();
  ASSERT_EQ(t.FieldCount(), 6);
  EXPECT_EQ(t.Field(5).name, "WORD4");
  t.Go(2);
  EXPECT_EQ(t.GetNumber(2), 1.0);  // BIRD occurs in case 2
  EXPECT_EQ(t.GetNumber(3), 1.0);  // CAT, twice
  EXPECT_EQ(t.GetNumber(4), 0.0);  // DOG
  EXPECT_EQ(ui.statusTexts.back(), "Data saved");
  EXPECT_TRUE(ui.AllAnswersUsed());
}

}  // namespace lexi
