// "Chart selected rows" on the Crosstab page: the chart window on two
// selected rows of the table by a variable (its title, series and bars read
// from the grid, the retrieval behind a bar), the message without a selection, the menu item shown
// with the button, and nothing while a build runs.
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ChartWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace row_chart_test {

namespace fs = std::filesystem;

struct Case {
  const char* sex;
  const char* text;
};
// F: anger 3, joy 1 (two cases); M: anger 1, joy 2, fear 1 (two cases).
const Case kCases[] = {{"F", "anger anger joy"}, {"F", "anger"}, {"M", "joy joy anger"}, {"M", "fear"}};

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;

  Launch() {
    data = dirs.root() / "data/MOOD.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"SEX", 'C', 1, 0}});
    for (const Case& c : kCases) {
      t->Append();
      t->SetMemo(0, c.text);
      t->SetString(1, c.sex);
      t->Post();
    }
    t->Close();
    dirs.Write("data/MOOD.OPT", "[Lexitune]\r\nMinFreq2=1\r\n");
  }
};

// Presses the button; `inspect` sees the modal chart window, which is then
// closed. Returns whether it opened.
bool OpenChart(TForm1& form, const std::function<void(TGraphDlg&)>& inspect) {
  return test::OnModal<TGraphDlg>([&] { form.CrossPage->ChartRow->click(); }, [&](TGraphDlg& w) {
    inspect(w);
    w.accept();
  });
}

// Selects the grid rows whose keyword is given, in the grid's order.
void SelectKeywords(CrosstabPage& page, const std::vector<std::string>& keywords) {
  QAbstractItemModel* m = page.CrossGrid->model();
  page.CrossGrid->clearSelection();
  for (int r = 0; r < m->rowCount(); ++r)
    for (const std::string& k : keywords)
      if (m->index(r, 0).data().toString().toStdString() == k)
        page.CrossGrid->selectionModel()->select(m->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TEST(RowChart, TheChartWindowOnTheSelectedRows) {
  Launch l;
  auto form = std::make_unique<TForm1>(std::vector<std::string>{l.data.string(), "TEXT", "/", "SEX"}, l.dirs.folders,
                                       l.ui, l.dm);
  form->resize(900, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  ASSERT_FALSE(form->Finished());
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->ShowRetrievalModally = false;
  form->Notebook->setCurrentIndex(kCrosstabPage);
  CrosstabPage& page = *form->CrossPage;
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  ASSERT_EQ(page.CrossWith->currentText(), "SEX");
  EXPECT_TRUE(page.ChartRow->isEnabled());
  EXPECT_TRUE(page.ChartRows->isVisible());
  EXPECT_TRUE(page.ChartRows->isEnabled());

  // Without a selection: the message, no window.
  page.CrossGrid->clearSelection();
  EXPECT_FALSE(OpenChart(*form, [](TGraphDlg&) {}));
  EXPECT_TRUE(l.ui.Saw("Please select rows to chart"));

  SelectKeywords(page, {"JOY", "ANGER"});
  EXPECT_TRUE(OpenChart(*form, [&](TGraphDlg& w) {
    EXPECT_EQ(w.windowTitle(), "Chart");
    const ChartModel& c = w.Chart();
    EXPECT_EQ(c.title.lines, std::vector<std::string>{"Count of frequency by SEX"});
    EXPECT_EQ(c.bottom.titleLines, std::vector<std::string>{"SEX"});
    ASSERT_EQ(c.series.size(), 2u);
    // In the grid's order (keywords sorted): ANGER, then JOY.
    EXPECT_EQ(c.series[0].title, "ANGER");
    EXPECT_EQ(c.series[1].title, "JOY");
    ASSERT_EQ(c.series[0].points.size(), 2u);
    EXPECT_EQ(c.series[0].points[0].label, "F");
    EXPECT_EQ(c.series[0].points[1].label, "M");
    EXPECT_DOUBLE_EQ(c.series[0].points[0].y, 3);
    EXPECT_DOUBLE_EQ(c.series[0].points[1].y, 1);
    EXPECT_DOUBLE_EQ(c.series[1].points[0].y, 1);
    EXPECT_DOUBLE_EQ(c.series[1].points[1].y, 2);
    EXPECT_NEAR(c.left.maximum, 3.3, 1e-12);
    EXPECT_DOUBLE_EQ(c.left.increment, 0.5);
    // "Search" behind ANGER's bar of group M: the retrieval request.
    ASSERT_TRUE(w.SearchItem->isEnabled());
    const ChartFrame f = FrameOf(c, QSizeF(w.BarChart->size()));
    w.ChartClicked(f.Map(1 - 0.4 + 0.2, 0.5).toPoint());
    EXPECT_EQ(w.SearchItem->text(), "Search ANGER in M...");
    w.PopupMenu1->hide();
    w.SearchItem->trigger();
    TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.KeywordList->CheckedItems(), std::vector<std::string>{"ANGER"});
    EXPECT_EQ(d.RetrieveWhat->currentText(), "Documents");
    EXPECT_EQ(d.Var1->currentText(), "SEX");
    // The group's variable is preset (a variable without value labels
    // offers no value list to check the group in).
    d.reject();
  }));

  // The menu item opens the same window.
  bool fromMenu = false;
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<TGraphDlg*>(QApplication::activeModalWidget())) {
      fromMenu = w->Chart().series.size() == 2;
      w->accept();
    }
  });
  page.ChartRows->trigger();
  EXPECT_TRUE(fromMenu);

  // Nothing opens while a build runs.
  form->Crosstab.CrosstabBusy = true;
  EXPECT_FALSE(OpenChart(*form, [](TGraphDlg&) {}));
  form->Crosstab.CrosstabBusy = false;

  // By cases the button is disabled and the menu item hidden.
  page.CrossWith->setCurrentIndex(1);
  EXPECT_FALSE(page.ChartRow->isEnabled());
  EXPECT_FALSE(page.ChartRows->isVisible());
}

}  // namespace row_chart_test
}  // namespace lexi
