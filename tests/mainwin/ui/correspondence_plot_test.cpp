// "Correspondence plot" on the Crosstab page: the window on the table by a
// variable, its report equal to numpy's (tools/make_maps_reference.py,
// ca_window_report.txt), a two-group variable on one axis, and the button's
// gates (by cases; while a build runs).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "mainwin/ui/MainWindow.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/CorrespondenceWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "tests/support/ModalWindow.h"
#include "tests/mainwin/ui/SmallDataFile.h"

namespace lexi {
namespace correspondence_plot_test {

namespace fs = std::filesystem;

// One case per AGE group; each keyword repeated its count of the reference
// table (ALPHA, BETA, GAMMA by 20, 30, 40, 50); SEX splits them in two.
struct Case {
  int age;
  const char* sex;
  int alpha, beta, gamma;
};
const Case kCases[] = {{20, "F", 12, 2, 5}, {30, "M", 3, 15, 5}, {40, "F", 7, 4, 11}, {50, "M", 1, 6, 9}};

struct Launch : test::SmallDataFile {
  Launch()
      : SmallDataFile(
            "CA.DBF", {{"TEXT", 'M', 10, 0}, {"AGE", 'N', 3, 0}, {"SEX", 'C', 1, 0}}, 4,
            [](DbfTable& t, int i) {
              const Case& c = kCases[i];
              t.SetMemo(0, test::Repeat("alpha", c.alpha) + test::Repeat("beta", c.beta) +
                               test::Repeat("gamma", c.gamma));
              t.SetNumber(1, c.age);
              t.SetString(2, c.sex);
            },
            "[Lexitune]\r\nMinFreq2=1\r\n") {}
};

// Presses the button; `inspect` sees the modal window, which is then closed.
// Returns whether a window opened.
bool OpenPlot(TForm1& form, const std::function<void(TPcoDLG&)>& inspect) {
  return test::OnModal<TPcoDLG>([&] { form.PCOChartClick(); }, [&](TPcoDLG& w) {
    inspect(w);
    w.accept();
  });
}

TEST(CorrespondencePlot, TheWindowOnTheCrosstabAndTheButtonsGates) {
  Launch l;
  auto form = std::make_unique<TForm1>(std::vector<std::string>{l.data.string(), "TEXT", "/", "AGE", "SEX"},
                                       l.dirs.folders, l.ui, l.dm);
  form->resize(900, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  ASSERT_FALSE(form->Finished());
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->Notebook->setCurrentIndex(kCrosstabPage);
  CrosstabPage& page = *form->CrossPage;
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  ASSERT_EQ(page.CrossWith->currentText(), "AGE");
  EXPECT_TRUE(page.PCOChart->isEnabled());

  std::vector<std::string> expected;
  std::ifstream in(test::Fixture("maps/ca_window_report.txt"));
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(OpenPlot(*form, [&](TPcoDLG& w) {
    std::vector<std::string> memo;
    std::stringstream text(w.Memo1->toPlainText().toStdString());
    for (std::string line; std::getline(text, line);) memo.push_back(line);
    EXPECT_EQ(memo, expected);
    EXPECT_FALSE(w.PageControl1->isTabVisible(1));  // two axes
  }));

  // Two groups: one axis, every point on the diagonal.
  page.CrossWith->setCurrentIndex(page.CrossWith->findText("SEX"));
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  EXPECT_TRUE(OpenPlot(*form, [&](TPcoDLG& w) {
    EXPECT_EQ(w.Result().axes, 1);
    EXPECT_FALSE(w.PageControl1->isTabVisible(1));
    EXPECT_FALSE(w.WhichAxis->isVisible());
    size_t points = 0;
    for (const ChartSeries& s : w.Chart2D->Chart().series)
      for (const ChartPoint& p : s.points) {
        EXPECT_DOUBLE_EQ(p.x, p.y);
        ++points;
      }
    EXPECT_EQ(points, 5u);
  }));

  // Nothing opens while a build runs.
  form->Crosstab.CrosstabBusy = true;
  EXPECT_FALSE(OpenPlot(*form, [](TPcoDLG&) {}));
  form->Crosstab.CrosstabBusy = false;

  // By cases the button is disabled.
  page.CrossWith->setCurrentIndex(1);
  EXPECT_EQ(page.CrossWith->currentText(), "<cases number>");
  EXPECT_FALSE(page.PCOChart->isEnabled());
}

// Two cases of 10,001 different words each: a table of 10,002 rows, past
// the plot's limit.
struct LargeLaunch : test::SmallDataFile {
  LargeLaunch()
      : SmallDataFile(
            "WIDE.DBF", {{"TEXT", 'M', 10, 0}, {"SEX", 'C', 1, 0}}, 2,
            [](DbfTable& t, int i) {
              std::string text;
              for (int w = 0; w < 10001; ++w) {
                std::string word = "q";
                for (int n = w; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
                text += word + " ";
              }
              t.SetMemo(0, text);
              t.SetString(1, i == 0 ? "F" : "M");
            },
            "[Lexitune]\r\nMinFreq2=1\r\n") {}
};

TEST(CorrespondencePlot, OffPastItsTableLimitWithTheReasonInItsTooltip) {
  LargeLaunch l;
  auto form = std::make_unique<TForm1>(std::vector<std::string>{l.data.string(), "TEXT", "/", "SEX"},
                                       l.dirs.folders, l.ui, l.dm);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  ASSERT_FALSE(form->Finished());
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->Notebook->setCurrentIndex(kCrosstabPage);
  CrosstabPage& page = *form->CrossPage;
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  ASSERT_EQ(page.CrossWith->currentText(), "SEX");
  ASSERT_EQ(form->Crosstab.GridRowCount(), 10002);
  EXPECT_TRUE(page.ChartRow->isEnabled());
  EXPECT_FALSE(page.PCOChart->isEnabled());
  EXPECT_EQ(page.PCOChart->toolTip().toStdString(),
            "Correspondence plot\nThe correspondence plot takes a table of at most 10,000 rows and fewer than "
            "10,000 columns; this one has 10,002 rows and 3 columns.");
}

}  // namespace correspondence_plot_test
}  // namespace lexi
