// The case filter dialog from the main window's Filter button, offscreen,
// on a data file made for the test, prompts answered from a script.
#include "mainwin/ui/CaseFilterDialog.h"

#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/MainWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_filter_dialog_test {

namespace fs = std::filesystem;

// Four cases, the third deleted; DOG is in two categories.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;

  Launch() {
    data = dirs.root() / "data/PETS.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"AGE", 'N', 3, 0}, {"TEXT", 'M', 10, 0}});
    const char* texts[] = {"a dog barks", "a cat sleeps", "a dog sleeps", "fish swim"};
    for (int i = 0; i < 4; ++i) {
      t->Append();
      t->SetNumber(0, 10 * (i + 1));
      t->SetMemo(1, texts[i]);
      t->Post();
    }
    t->Go(3);
    t->Delete();
    t->Close();
    const std::string cat =
        dirs.Write("dict/PETS.CAT", "ANIMALS\r\n\tDOG (1)\r\n\tCAT (1)\r\nLOUD\r\n\tDOG (1)\r\n\tBARKS (1)\r\n").string();
    dirs.Write("data/PETS.OPT", "[Lexitune]\r\nCategory List=" + cat +
                                    "\r\nOverlap=0\r\n[Lexitune Filter]\r\nFilter1=AGE > 10\r\n");
  }
};

// Presses the Filter button; `act` runs on the dialog while it is shown.
void Filter(TForm1& form, const std::function<void(TOpFilter&)>& act) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(form.OpFilter->isVisible());
    act(*form.OpFilter);
    ran = true;
    if (form.OpFilter->isVisible()) form.OpFilter->reject();
  });
  QTest::mouseClick(form.FilterButton, Qt::LeftButton);
  EXPECT_TRUE(ran);
}

TEST(CaseFilterDialog, FilterButtonAppliesIgnoresAndCloses) {
  Launch l;
  TForm1 form({l.data.string(), "TEXT"}, l.dirs.folders, l.ui, l.dm);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  MainSession& s = form.Session();
  s.Options.SubstitutionActive = true;
  s.Options.ExclusionActive = false;
  form.Crosstab.CrosstabReady = true;
  form.Crosstab.StatisticsCached = true;
  ASSERT_TRUE(s.State.RecountNeeded);

  // The recount is pending: the tree is compiled once, and the overlap
  // answer is applied as after a count.
  l.ui.Queue(2);  // "Enable overlap and run analysis"
  Filter(form, [&](TOpFilter& d) {
    EXPECT_EQ(d.windowTitle(), "Case Filter");
    EXPECT_EQ(d.FunctionList->count(), 33);
    EXPECT_EQ(d.Condition->count(), 1);  // the history of the options file
    EXPECT_EQ(d.FieldList->count(), 2);
    ASSERT_EQ(d.CodeList1->count(), 3);
    EXPECT_EQ(d.CodeList1->itemText(0), "");
    EXPECT_EQ(d.CodeList1->itemText(1), "ANIMALS");
    EXPECT_FALSE(d.CodeList2->isVisible());
    d.CodeList1->setCurrentIndex(1);
    EXPECT_TRUE(d.CodeList2->isVisible());
    d.DoNotContains->setChecked(true);
    // A numeric expression is refused and the dialog stays.
    d.Condition1->setText("AGE * 2");
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(l.ui.Saw("Invalid expression"));
    d.Condition1->setText("AGE > 15");
    const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
    fs::create_directories(shots);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString::fromStdString((shots / "case_filter_dialog.png").string())));
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_TRUE(l.ui.AllAnswersUsed());
  EXPECT_TRUE(form.DictPage->Overlap->isChecked());
  EXPECT_TRUE(s.Options.Overlap);
  EXPECT_FALSE(form.Crosstab.CrosstabReady);
  EXPECT_FALSE(form.Crosstab.StatisticsCached);
  EXPECT_EQ(s.FilterCategory1, "ANIMALS");
  EXPECT_EQ(form.RecordCountPanel->text(), "1/4 records (AGE > 15 & NOT(ANIMALS))");
  EXPECT_EQ(form.OpFilter->History(), (std::vector<std::string>{"AGE > 15", "AGE > 10"}));
  EXPECT_TRUE(form.Recount->isEnabled());

  // Close after changing a list changes nothing.
  Filter(form, [&](TOpFilter& d) {
    EXPECT_EQ(d.CodeList1->currentText(), "ANIMALS");
    EXPECT_EQ(d.Condition1->text(), "AGE > 15");
    d.CodeList1->setCurrentIndex(2);
    QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
  });
  EXPECT_EQ(s.FilterCategory1, "ANIMALS");
  EXPECT_EQ(form.RecordCountPanel->text(), "1/4 records (AGE > 15 & NOT(ANIMALS))");

  // Ignore clears the categories and the condition.
  Filter(form, [&](TOpFilter& d) {
    EXPECT_EQ(d.CodeList1->currentText(), "ANIMALS") << "Close kept the applied choice";
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
  });
  EXPECT_TRUE(s.FilterCategory1.empty());
  EXPECT_FALSE(s.FilterActive);
  EXPECT_EQ(form.RecordCountPanel->text(), "3/4 records");
  form.CancelBtnClick();
}

// The bottom panel's geometry: the status line shows its whole text, and
// the six buttons keep their whole width inside the window without
// covering the panels or each other.
void ExpectBottomPanelFits(TForm1& form) {
  QCoreApplication::processEvents();
  const QString status = form.Info->text();
  EXPECT_EQ(form.Info->ShownText(), status);
  EXPECT_GE(form.Info->contentsRect().width(), form.Info->fontMetrics().horizontalAdvance(status));
  auto placed = [&](QWidget* w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
  std::vector<QRect> taken{placed(form.Info), placed(form.RecordCountPanel)};
  for (QPushButton* b : {form.BitBtn2, form.Recount, form.BitBtn3, form.BitBtn4, form.EditBtn, form.FilterButton}) {
    SCOPED_TRACE(b->text().toStdString());
    const QRect r = placed(b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(form.rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_GE(b->width(), b->sizeHint().width());
    for (const QRect& other : taken) EXPECT_FALSE(r.intersects(other));
    taken.push_back(r);
  }
}

// At the window's smallest size (where it opens unless a placement was
// stored) the status line of a large count and the buttons fit, with no
// filter, with a long one and after it is cleared; a cleared filter leaves
// no empty brackets in the record count.
TEST(CaseFilterDialog, BottomPanelFitsTheSmallestWindowWithAndWithoutAFilter) {
  Launch l;
  TForm1 form({l.data.string(), "TEXT"}, l.dirs.folders, l.ui, l.dm);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  form.Session().Options.SubstitutionActive = false;  // no overlap question
  form.resize(form.minimumSize());
  form.Info->setText("Shown: 250000  Unique: 250000/123456789  Time: 120m05s  Valid cases: 1000000  "
                     "Cases excluded: 1000000");
  ExpectBottomPanelFits(form);
  EXPECT_EQ(form.RecordCountPanel->ShownText(), "3/4 records");

  const QString condition = "AGE > 15 .AND. AGE < 100 .AND. AGE <> 37 .AND. AGE <> 38 .AND. AGE <> 39";
  Filter(form, [&](TOpFilter& d) {
    d.Condition1->setText(condition);
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(form.RecordCountPanel->text(), "2/4 records (" + condition + ")");
  ExpectBottomPanelFits(form);
  // Too long for its room: cut with "…", whole in the tooltip.
  EXPECT_TRUE(form.RecordCountPanel->ShownText().endsWith(QChar(0x2026)));
  EXPECT_TRUE(form.RecordCountPanel->toolTip().contains(condition));
  test::SaveShot(form, "main_window_bottom_panel_filtered.png");

  Filter(form, [&](TOpFilter& d) {
    d.Condition1->clear();
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(form.Session().FilterActive);
  EXPECT_EQ(form.RecordCountPanel->text(), "3/4 records");
  ExpectBottomPanelFits(form);
  test::SaveShot(form, "main_window_bottom_panel.png");
  form.CancelBtnClick();
}

}  // namespace case_filter_dialog_test
}  // namespace lexi
