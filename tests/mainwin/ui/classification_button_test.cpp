// "Classification" on the Crosstab page: its gate (a cross variable only,
// not while a build runs), the dialog it opens on the chosen variable, a
// Stop while the dialog's matrix is built, and pictures of the dialog's two
// pages on the sample data.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesPage.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/DragDictGridModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OutlineView.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace classification_button_test {

namespace fs = std::filesystem;

// Presses the button; `inspect` sees the modal dialog, which is then
// closed. Returns whether a dialog opened.
bool OpenDialog(TForm1& form, const std::function<void(TClassificationDlg&)>& inspect) {
  return test::OnModal<TClassificationDlg>([&] { form.ClassificationBtnClick(); }, [&](TClassificationDlg& d) {
    inspect(d);
    d.reject();
  });
}

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  std::unique_ptr<TForm1> form;

  // Twelve cases of ten words each in two text variables, three classes.
  Launch() {
    data = dirs.root() / "data/CLS.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"TEXT2", 'M', 10, 0}, {"CLASS", 'N', 2, 0}});
    const char* words[] = {"apple", "pear", "plum", "fig", "lime", "kiwi", "date", "peach", "grape", "melon", "berry"};
    for (int c = 0; c < 12; ++c) {
      std::string text;
      for (int w = 0; w < 10; ++w) text += std::string(words[(c * 3 + w) % 11]) + " ";
      t->Append();
      t->SetMemo(0, text);
      t->SetMemo(1, words[c % 11]);
      t->SetNumber(2, c % 3 + 1);
      t->Post();
    }
    t->Close();
    dirs.Write("data/CLS.OPT", "[Lexitune]\r\nMinFreq2=1\r\n");
    form = std::make_unique<TForm1>(std::vector<std::string>{data.string(), "TEXT", "TEXT2", "/", "CLASS"},
                                    dirs.folders, ui, dm);
    form->resize(900, 600);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Start();
    EXPECT_FALSE(form->Finished());
    form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
    form->Notebook->setCurrentIndex(kCrosstabPage);
  }
};

TEST(ClassificationButton, GateAndTheDialogOnTheChosenVariable) {
  Launch l;
  TForm1& form = *l.form;
  CrosstabPage& page = *form.CrossPage;
  ASSERT_EQ(page.CrossWith->currentText(), "CLASS");
  ASSERT_TRUE(form.Crosstab.CrosstabReady);
  EXPECT_TRUE(page.ClassificationBtn->isEnabled());
  // Not by cases, and not by "<variables>", where every case's class would
  // read "1".
  for (const char* item : {"<cases number>", "<variables>"}) {
    page.CrossWith->setCurrentIndex(page.CrossWith->findText(item));
    ASSERT_GE(page.CrossWith->currentIndex(), 1) << item;
    EXPECT_FALSE(page.ClassificationBtn->isEnabled()) << item;
  }
  page.CrossWith->setCurrentIndex(page.CrossWith->findText("CLASS"));
  ASSERT_TRUE(page.ClassificationBtn->isEnabled());

  // Nothing opens while a build runs.
  form.Crosstab.CrosstabBusy = true;
  EXPECT_FALSE(OpenDialog(form, [](TClassificationDlg&) {}));
  form.Crosstab.CrosstabBusy = false;

  EXPECT_TRUE(OpenDialog(form, [&](TClassificationDlg& d) {
    EXPECT_EQ(d.ClassVariableIndex(), 2);
    EXPECT_EQ(d.windowTitle(), "Automated Text Classification ");
    EXPECT_EQ(d.Selection().Input().ClassLabels, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(d.Selection().Input().FeatureCount(), form.Session().State.KeywordFreqList.Count());
    EXPECT_EQ(d.Selection().Input().ValidCases, 12);
  }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ClassificationButton, StopWhileTheMatrixIsBuiltShowsNoDialog) {
  Launch l;
  TForm1& form = *l.form;
  CrosstabPage& page = *form.CrossPage;
  page.Lexitune->setCurrentIndex(kKeywordFrequency);
  ASSERT_TRUE(form.Crosstab.CrosstabReady);
  ASSERT_TRUE(page.ClassificationBtn->isEnabled());
  // The services press Stop at the walk's first progress step.
  l.ui.stopAfterCalls = 1;
  const auto statusBefore = l.ui.statusTexts;
  EXPECT_FALSE(OpenDialog(form, [](TClassificationDlg&) {}));
  l.ui.stopAfterCalls = 0;
  EXPECT_FALSE(form.Crosstab.CrosstabBusy);
  EXPECT_TRUE(form.Crosstab.CrosstabReady);
  EXPECT_FALSE(l.ui.StopRequested());
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
  // Without a Stop the dialog opens on its own matrix.
  EXPECT_TRUE(OpenDialog(form, [](TClassificationDlg& d) { EXPECT_GT(d.Selection().Rows().size(), 0u); }));
}

TEST(ClassificationButton, TheFeatureGridOpensTheDictionaryEditor) {
  Launch l;
  TForm1& form = *l.form;
  TDragDictDlg& editor = *form.DragDictDlg;
  // The editor is open already on another grid: the feature grid still loads.
  editor.show();
  editor.Grid()->SetRows(DragDictGridModel::Rows{{"Word"}, {"OTHER"}});
  EXPECT_TRUE(OpenDialog(form, [&](TClassificationDlg& d) {
    const QAbstractItemModel& features = *d.FeaturesPage->LGrid->model();
    ASSERT_GT(features.rowCount(), 0);
    ASSERT_TRUE(d.FeaturesPage->DragDropItem->isEnabled());
    d.FeaturesPage->DragDropItem->trigger();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.parentWidget(), &d);
    const QAbstractItemModel& rows = *editor.WGrid->model();
    ASSERT_GT(rows.rowCount(), 0);
    EXPECT_EQ(rows.index(0, 0).data(), features.index(0, 0).data());
    // One row moved to the top level waits for OK.
    editor.AllCat->Outline().SetSelectedItem(2);
    editor.WGrid->selectRow(0);
    editor.MoveToDict->click();
    ASSERT_EQ(editor.PendingAssignmentsList.Count(), 1u);
  }));
  // The dialog closed: the editor is the main window's again, its move kept.
  EXPECT_EQ(editor.parentWidget(), &form);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.PendingAssignmentsList.Count(), 1u);
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
}

// "Best keywords" of the dictionary editor is the classification dialog's
// feature grid while that dialog is open; otherwise it says so and the
// editor's grid stays.
TEST(ClassificationButton, BestKeywordsAreTheFeatureGridOfTheOpenDialog) {
  Launch l;
  TForm1& form = *l.form;
  TDragDictDlg& editor = *form.DragDictDlg;
  editor.show();
  editor.Grid()->SetRows(DragDictGridModel::Rows{{"Word"}, {"OTHER"}});
  const auto chooseBest = [&] {
    l.ui.shown.clear();
    editor.LoadWhat->setCurrentIndex(TDragDictDlg::BestKeywords);
    emit editor.LoadWhat->activated(TDragDictDlg::BestKeywords);
  };
  const auto firstWord = [&] { return editor.WGrid->model()->index(0, 0).data().toString().toStdString(); };
  const std::vector<std::string> notOpen{std::string("info: ") + TDragDictDlg::kNoBestKeywords};
  chooseBest();
  EXPECT_EQ(l.ui.shown, notOpen);
  EXPECT_EQ(firstWord(), "OTHER");
  EXPECT_TRUE(OpenDialog(form, [&](TClassificationDlg& d) {
    const QAbstractItemModel& features = *d.FeaturesPage->LGrid->model();
    ASSERT_GT(features.rowCount(), 1);
    chooseBest();
    EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
    // The feature rows, less those naming a category of the tree.
    const QAbstractItemModel& rows = *editor.WGrid->model();
    ASSERT_GT(rows.rowCount(), 0);
    EXPECT_EQ(rows.index(0, 0).data(), features.index(0, 0).data());
    QStringList featureWords;
    for (int r = 0; r < features.rowCount(); ++r) featureWords << features.index(r, 0).data().toString();
    for (int r = 0; r < rows.rowCount(); ++r)
      EXPECT_TRUE(featureWords.contains(rows.index(r, 0).data().toString())) << r;
    EXPECT_FALSE(featureWords.contains("OTHER"));
  }));
  editor.Grid()->SetRows(DragDictGridModel::Rows{{"Word"}, {"OTHER"}});
  chooseBest();
  EXPECT_EQ(l.ui.shown, notOpen);
  EXPECT_EQ(firstWord(), "OTHER");
}

TEST(ClassificationButton, ScreenshotsOfBothPagesOnTheSampleData) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path program = LEXI_PROGRAM_DIR;
  ASSERT_TRUE(fs::exists(program / "Samples" / "FORTUNES.DBF"));
  fs::create_directories(dirs.root() / "data");
  for (const char* f : {"FORTUNES.DBF", "FORTUNES.FPT", "FORTUNES.OPT", "FORTUNES.STR", "FORTUNES.VLB"})
    if (fs::exists(program / "Samples" / f)) fs::copy_file(program / "Samples" / f, dirs.root() / "data" / f);
  RunFolders folders = dirs.folders;
  folders.programFolder = program;
  TForm1 form({(dirs.root() / "data/FORTUNES.DBF").string(), "TEXT", "/", "SOURCE"}, folders, ui, dm);
  form.SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form.resize(900, 640);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished());
  form.Notebook->setCurrentIndex(kCrosstabPage);
  ASSERT_EQ(form.CrossPage->CrossWith->currentText(), "SOURCE");
  ASSERT_TRUE(form.CrossPage->ClassificationBtn->isEnabled());
  const fs::path shots = program.parent_path() / "screenshots";
  fs::create_directories(shots);
  auto save = [&](QWidget& w, const char* name) {
    QCoreApplication::processEvents();
    const fs::path file = shots / name;
    ASSERT_TRUE(w.grab().save(QString::fromStdString(file.string())));
    EXPECT_GT(fs::file_size(file), 1000u);
  };
  EXPECT_TRUE(OpenDialog(form, [&](TClassificationDlg& d) {
    ASSERT_GT(d.Selection().Rows().size(), 0u);
    d.FeaturesPage->LGrid->selectRow(0);
    save(d, "classification_select_features.png");
    d.PageControl->setCurrentIndex(1);
    LearnTestPage& p = *d.LearnPage;
    p.CrossvalidationMethod->setCurrentIndex(p.CrossvalidationMethod->findText("10 folds crossvalidation"));
    p.RunBtn->click();
    ASSERT_TRUE(d.LastResult().has_value());
    EXPECT_GT(d.LastResult()->Correct + d.LastResult()->Incorrect, 0);
    save(d, "classification_learn_test.png");
  }));
}

}  // namespace classification_button_test
}  // namespace lexi
