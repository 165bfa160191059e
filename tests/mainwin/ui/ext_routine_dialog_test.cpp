// The routine settings dialog offscreen, and the main window's routine
// buttons that fill, show and save it.
#include <QApplication>
#include <algorithm>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/ExtRoutineDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "platform/DbfTable.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/SmallDataFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace ext_routine_dialog_test {

namespace fs = std::filesystem;

std::vector<QString> Items(const QComboBox* box) {
  std::vector<QString> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i));
  return items;
}

fs::path Screenshots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

TEST(ExtRoutineDialog, TypedLibraryPathSwitchesTheLayoutAtOnce) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // A library under a name without "QV" exports: the test program copied.
  const fs::path plain = dirs.folders.programFolder / "plain.so";
  fs::copy_file(LEXI_UPPER_ROUTINE, plain);
  TExtRoutineDlg dialog(dirs.folders.programFolder, ui);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "External Preprocessing Routine Settings");
  EXPECT_GE(dialog.minimumWidth(), 432);
  EXPECT_GE(dialog.minimumHeight(), 227);

  // A program: working folder, parameters and the macros; OK only with parameters.
  EXPECT_TRUE(dialog.EdWorkdir->isVisible() && dialog.EdParam->isVisible() && dialog.Memo1->isVisible());
  EXPECT_FALSE(dialog.FunctionList->isVisible() || dialog.EdBuffer->isVisible());
  EXPECT_EQ(dialog.Memo1->toPlainText(), " $IN - Input file\n $OUT - Output file\n $TEMP - Temporary folder");
  EXPECT_FALSE(dialog.OkBtn->isEnabled());
  dialog.EdParam->setText("$IN $OUT");
  EXPECT_TRUE(dialog.OkBtn->isEnabled());

  // Typing the library's path: the library layout as soon as it ends in ".so".
  dialog.EdWorkdir->setText("QVUpper");
  const std::string library = LEXI_QV_ROUTINES;
  QTest::keyClicks(dialog.EdProgram, QString::fromStdString(library.substr(0, library.size() - 1)));
  EXPECT_FALSE(dialog.FunctionList->isVisible());
  EXPECT_EQ(dialog.WorkdirLabel->text(), "Working dir:");
  QTest::keyClicks(dialog.EdProgram, "o");
  EXPECT_TRUE(dialog.FunctionList->isVisible() && dialog.EdBuffer->isVisible());
  EXPECT_FALSE(dialog.EdParam->isVisible() || dialog.Memo1->isVisible() || dialog.EdWorkdir->isVisible());
  EXPECT_EQ(dialog.WorkdirLabel->text(), "Function:");
  EXPECT_EQ(dialog.ParamLabel->text(), "Buffer size:");
  std::vector<QString> names = Items(dialog.FunctionList);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<QString>{"QVDouble", "QVUpper"}));
  EXPECT_EQ(dialog.FunctionList->currentText(), "QVUpper") << "the name of the working-folder field";
  EXPECT_TRUE(dialog.OkBtn->isEnabled());
  // A choice goes to the field the routine file stores.
  const int doubled = dialog.FunctionList->findText("QVDouble");
  dialog.FunctionList->setCurrentIndex(doubled);
  emit dialog.FunctionList->activated(doubled);
  EXPECT_EQ(dialog.EdWorkdir->text(), "QVDouble");
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Screenshots() / "ext_routine_dialog.png").string())));

  // A library without routines.
  dialog.EdProgram->setText(QString::fromStdString(plain.string()));
  EXPECT_EQ(dialog.FunctionList->count(), 0);
  EXPECT_EQ(dialog.FunctionList->placeholderText(), "No compatible functions!");
  EXPECT_EQ(dialog.FunctionList->currentIndex(), -1);
  EXPECT_FALSE(dialog.OkBtn->isEnabled());

  // OK refuses a program that is not there and keeps the dialog open.
  dialog.EdProgram->setText("/no/such/program");
  dialog.EdParam->setText("x");
  ASSERT_TRUE(dialog.OkBtn->isEnabled());
  QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
  EXPECT_TRUE(ui.Saw("error: Program not found!"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.EdProgram->hasFocus());
}

TEST(ExtRoutineDialog, RoutineButtonsCreateEditAndDelete) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  fs::create_directories(dirs.folders.programFolder / "Proof");
  const fs::path data = dirs.root() / "data/DOCS.DBF";
  fs::create_directories(data.parent_path());
  auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}});
  t->Append();
  t->SetString(0, "some text");
  t->Post();
  t->Close();
  TDM dm{ui};
  TForm1 form({data.string(), "TEXT"}, dirs.folders, ui, dm);
  form.SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished());
  DictionariesPage& d = *form.DictPage;
  EXPECT_EQ(d.NewPreprocessingBtn->toolTip(), "Add a preprocessing module");
  EXPECT_EQ(d.EditPreprocessingBtn->toolTip(), "Edit module properties");
  EXPECT_EQ(d.DeletePreprocessingBtn->toolTip(), "Delete current preprocessing module");
  EXPECT_TRUE(d.NewPreprocessingBtn->isEnabled());
  EXPECT_FALSE(d.PreprocessingActive->isEnabled() || d.EditPreprocessingBtn->isEnabled() ||
               d.DeletePreprocessingBtn->isEnabled());

  // New: a name, then the dialog with its fields emptied, filled and confirmed.
  const std::string library = LEXI_QV_ROUTINES;
  ui.Queue(std::string("Upper"));
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TExtRoutineDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, form.ExtRoutineDlg);
    EXPECT_EQ(dialog->EdProgram->text(), "");
    dialog->EdProgram->setText(QString::fromStdString(library));
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
  });
  QTest::mouseClick(d.NewPreprocessingBtn, Qt::LeftButton);
  const fs::path file = dirs.folders.programFolder / "Proof/Upper.exp";
  ASSERT_TRUE(fs::exists(file));
  // The first function, as the dialog showed it chosen.
  const std::string saved = test::ReadBytes(file);
  EXPECT_TRUE(saved.find("Folder/Function=QVUpper\r\n") != std::string::npos ||
              saved.find("Folder/Function=QVDouble\r\n") != std::string::npos)
      << saved;
  EXPECT_EQ(d.PreprocessingList->currentText(), "Upper");
  EXPECT_TRUE(d.PreprocessingActive->isEnabled() && d.EditPreprocessingBtn->isEnabled() &&
              d.DeletePreprocessingBtn->isEnabled());

  // Edit with the box ticked: saved back and a recount marked.
  d.PreprocessingActive->click();
  ASSERT_TRUE(form.Session().Options.PreprocessingActive);
  form.Session().State.RecountNeeded = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TExtRoutineDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->EdProgram->text().toStdString(), library);
    dialog->EdBuffer->setValue(2.5);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
  });
  QTest::mouseClick(d.EditPreprocessingBtn, Qt::LeftButton);
  EXPECT_NE(test::ReadBytes(file).find("Buffer=2.5\r\n"), std::string::npos);
  EXPECT_TRUE(form.Session().State.RecountNeeded);

  // Delete the only routine: "Preprocessing:" unticked and disabled.
  ui.Queue(true);
  QTest::mouseClick(d.DeletePreprocessingBtn, Qt::LeftButton);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(d.PreprocessingList->count(), 0);
  EXPECT_FALSE(d.PreprocessingActive->isChecked() || d.PreprocessingActive->isEnabled());
  EXPECT_FALSE(form.Session().Options.PreprocessingActive);
  EXPECT_FALSE(d.EditPreprocessingBtn->isEnabled() || d.DeletePreprocessingBtn->isEnabled());
  EXPECT_TRUE(ui.AllAnswersUsed());
}

// An options file that asks for preprocessing on a machine with no routine
// installed: the box is unticked and disabled, and the count runs without
// asking for a routine that is not there.
TEST(ExtRoutineDialog, PreprocessingOfAnOptionsFileWithoutARoutineIsUnticked) {
  test::SmallDataFile f(
      "DOCS.DBF", {{"TEXT", 'C', 40, 0}}, 2, [](DbfTable& t, int i) { t.SetString(0, "some text"); },
      "[Lexitune]\r\nPreprocessing=1\r\nPreprocessing type=Upper\r\n");
  auto form = test::StartMainWindow({f.data.string(), "TEXT"}, f.dirs.folders, f.ui, f.dm);
  DictionariesPage& d = *form->DictPage;
  EXPECT_FALSE(d.PreprocessingActive->isChecked());
  EXPECT_FALSE(d.PreprocessingActive->isEnabled());
  EXPECT_FALSE(form->Session().Options.PreprocessingActive);
  form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts
  for (const std::string& shown : f.ui.shown) EXPECT_EQ(shown.find("not found"), std::string::npos) << shown;
  EXPECT_EQ(form->Session().State.TotalWordsRead, 4);
}

}  // namespace ext_routine_dialog_test
}  // namespace lexi
