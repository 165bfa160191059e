// "Heat map" on the Crosstab page: the window on the table by a variable,
// its rows in leaf order, legend, cluster lines, scale limits, settings,
// picture, statistics page and row orders.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/NumberFormat.h"
#include "mainwin/ui/MainWindow.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "maps/ui/HeatmapScaleDialog.h"
#include "maps/ui/HitListWindow.h"
#include "platform/IniFile.h"
#include "tests/mainwin/ui/SmallDataFile.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace heat_map_test {

namespace fs = std::filesystem;

// One case per AGE group. ALPHA and BETA have proportional profiles
// (BETA twice ALPHA), GAMMA and DELTA alike, so the rows split in two.
struct Case {
  int age;
  int alpha, beta, gamma, delta;
};
const Case kCases[] = {{20, 6, 12, 1, 1}, {30, 5, 10, 2, 1}, {40, 1, 2, 8, 9}, {50, 1, 2, 7, 8}};

struct Launch : test::SmallDataFile {
  Launch()
      : SmallDataFile(
            "HEAT.DBF", {{"TEXT", 'M', 10, 0}, {"AGE", 'N', 3, 0}}, 4,
            [](DbfTable& t, int i) {
              const Case& c = kCases[i];
              t.SetMemo(0, test::Repeat("alpha", c.alpha) + test::Repeat("beta", c.beta) +
                               test::Repeat("gamma", c.gamma) + test::Repeat("delta", c.delta));
              t.SetNumber(1, c.age);
            },
            "[Lexitune]\r\nMinFreq2=1\r\n") {}
};

std::unique_ptr<TForm1> Start(test::SmallDataFile& l, std::vector<std::string> fields = {"TEXT", "/", "AGE"}) {
  fields.insert(fields.begin(), l.data.string());
  auto form = std::make_unique<TForm1>(fields, l.dirs.folders, l.ui, l.dm);
  form->resize(900, 600);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->Notebook->setCurrentIndex(kCrosstabPage);
  return form;
}

bool OpenMap(TForm1& form, const std::function<void(THeatMapDlg&)>& inspect) {
  return test::OnModal<THeatMapDlg>([&] { form.HeatBtnClick(); }, [&](THeatMapDlg& w) {
    inspect(w);
    w.reject();
  });
}

std::string CellText(const QAbstractItemModel& m, int r, int c) {
  return m.index(r, c).data().toString().toStdString();
}

// The largest share of a group's words, from the crosstab page's own table.
double LargestShare(TForm1& form) {
  double largest = 0;
  const CrosstabTable& t = *form.Crosstab.CrosstabMatrix;
  for (int c = 1; c <= t.Cols(); ++c) {
    double words = 0;
    for (const Case& k : kCases)
      if (std::to_string(k.age) == form.Crosstab.CellText(0, c)) words = k.alpha + k.beta + k.gamma + k.delta;
    for (int r = 1; r <= t.RowCount(); ++r) largest = std::max(largest, t.Get(r, c) / words * 100);
  }
  return largest;
}

TEST(HeatMap, OpensOnTheCrosstabWithLeafOrderLegendAndClusterLines) {
  Launch l;
  auto form = Start(l);
  CrosstabPage& page = *form->CrossPage;
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  ASSERT_EQ(page.CrossWith->currentText(), "AGE");
  EXPECT_TRUE(page.HeatBtn->isEnabled());
  const double maximum = RaiseHeatMaximum(LargestShare(*form));
  ASSERT_GT(maximum, 5);
  // While the map is prepared (events pumped), no second map can start.
  int pumps = 0, enabledPumps = 0;
  l.ui.onProcessEvents = [&] {
    ++pumps;
    enabledPumps += page.HeatBtn->isEnabled();
  };

  EXPECT_TRUE(OpenMap(*form, [&](THeatMapDlg& w) {
    // No hourglass over the open map.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    l.ui.onProcessEvents = nullptr;
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(enabledPumps, 0);
    EXPECT_EQ(w.windowTitle(), "Heatmap on keyword frequency");
    const QAbstractItemModel& m = *w.HeatGrid->model();
    ASSERT_EQ(m.rowCount(), 4);
    ASSERT_EQ(m.columnCount(), 5);
    // Rows in the keyword tree's leaf order; the alike pairs side by side.
    const HeatAxisClustering& rows = w.RowClustering();
    std::vector<std::string> shown;
    for (int r = 0; r < 4; ++r) {
      shown.push_back(CellText(m, r, 0));
      EXPECT_EQ(shown.back(), rows.names[static_cast<size_t>(rows.leafOrder[static_cast<size_t>(r)] - 1)]);
    }
    const std::set<std::string> firstPair{shown[0], shown[1]};
    EXPECT_TRUE(firstPair == (std::set<std::string>{"ALPHA", "BETA"}) ||
                firstPair == (std::set<std::string>{"DELTA", "GAMMA"}))
        << shown[0] << " " << shown[1];
    // ALPHA and BETA merge first, at similarity 1.
    EXPECT_NEAR(rows.steps.MergeValues.front(), 1.0, 1e-6);
    // Headings with two spaces.
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString().right(2), "  ");
    // Cluster counts 1 after clustering, the maxima the numbers of items.
    EXPECT_EQ(w.NbW->value(), 1);
    EXPECT_EQ(w.NbG->value(), 1);
    EXPECT_EQ(w.NbW->maximum(), 4);
    EXPECT_EQ(w.GNbCluster->maximum(), 4);

    // The legend of 0 .. maximum with one decimal.
    EXPECT_EQ(w.Legend->Texts()[0], "0.0%");
    EXPECT_EQ(w.Legend->Texts()[10], FormatFixed(maximum, 1) + "%");
    EXPECT_EQ(w.Legend->Texts()[5], FormatFixed(maximum / 2, 1) + "%");

    // Two row clusters: one red line between them, the boxes mirrored.
    w.NbW->setValue(2);
    EXPECT_EQ(w.WNbCluster->value(), 2);
    const auto& clusters = w.GridState().rowClusters;
    int boundary = -1;
    for (int r = 0; r + 1 < 4; ++r)
      if (clusters[static_cast<size_t>(w.GridState().rowOrder[static_cast<size_t>(r)])] !=
          clusters[static_cast<size_t>(w.GridState().rowOrder[static_cast<size_t>(r + 1)])])
        boundary = boundary < 0 ? r : 99;
    ASSERT_EQ(boundary, 1);
    const QImage grid = w.HeatGrid->viewport()->grab().toImage();
    const int x = w.HeatGrid->columnViewportPosition(2) + 3;
    auto red = [&](int y) { return grid.pixelColor(x, y) == QColor(255, 0, 0); };
    const int lineY = w.HeatGrid->rowViewportPosition(1) + w.HeatGrid->rowHeight(1) - 1;
    EXPECT_TRUE(red(lineY));
    EXPECT_FALSE(red(w.HeatGrid->rowViewportPosition(0) + w.HeatGrid->rowHeight(0) - 1));
    EXPECT_FALSE(red(w.HeatGrid->rowViewportPosition(2) + w.HeatGrid->rowHeight(2) - 1));

    // The statistics page starts with the rows' clustering.
    EXPECT_EQ(CellText(*w.StatGrid->model(), 0, 0), "Clustering progress of rows");
    EXPECT_EQ(CellText(*w.StatGrid->model(), 2, 3), "Similarity");
    EXPECT_EQ(CellText(*w.WordGrid->model(), 0, 0), FormatFixed(1.0, 2, 10));
  }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(page.HeatBtn->isEnabled());
}

TEST(HeatMap, ScaleLimitsSettingsPictureAndRowOrders) {
  Launch l;
  auto form = Start(l);
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  const std::vector<std::string> keywordsBefore = form->Session().State.KeywordFreqList.Lines();
  const fs::path png = l.dirs.root() / "map.PNG";  // the entry names the extension

  EXPECT_TRUE(OpenMap(*form, [&](THeatMapDlg& w) {
    // Refused, then 0 and 50.
    bool refused = false;
    EXPECT_TRUE(test::OnModal<THeatmapScaleDlg>([&] { w.ElPopupButton1Click(); }, [&](THeatmapScaleDlg& d) {
      EXPECT_EQ(d.FromXEdit->text(), "0.00");
      EXPECT_EQ(d.ToXEdit->text(), QString::fromStdString(FormatFixed(w.RangeMaximum(), 2)));
      d.FromXEdit->setText("50");
      d.ToXEdit->setText("50");
      d.OkBtn->click();
      refused = d.isVisible();
      d.FromXEdit->setText("0");
      d.ToXEdit->setText("50");
      d.OkBtn->click();
    }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(l.ui.Saw("The minimum value must be lower than the maximum value"));
    EXPECT_EQ(w.Legend->Texts()[0], "0.0%");
    EXPECT_EQ(w.Legend->Texts()[10], "50.0%");
    EXPECT_DOUBLE_EQ(w.RangeMaximum(), 50);

    // The picture: its size from the grid's geometry.
    l.ui.Queue(test::SavedAs{png, 1});
    w.SaveBtnClick(false);
    const int expectedW = w.HeatGrid->columnWidth(0) + 4 * w.ColumnWidth() + w.LeftTree->width();
    const int expectedH = w.HeatHeader->height() + 4 * w.RowHeight() + w.TopTree->height();
    const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; print(*Image.open('" + png.string() +
                            "').size)\"";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int pw = 0, ph = 0;
    EXPECT_EQ(fscanf(pipe, "%d %d", &pw, &ph), 2);
    pclose(pipe);
    EXPECT_EQ(pw, expectedW);
    EXPECT_EQ(ph, expectedH);

    // Settings to be written on closing.
    w.ColorScheme->setCurrentIndex(3);
    w.ClusterCol->setChecked(false);
    w.ZoomHeat(1);
    w.ZoomTree(false, 2);

    // "Frequency": the map's rows by frequency, the keyword list as it was.
    w.ClusterRow->setChecked(false);
    w.SortOrder->setCurrentIndex(1);
    const QAbstractItemModel& m = *w.HeatGrid->model();
    EXPECT_EQ(CellText(m, 0, 0), "BETA");  // 26 occurrences
    EXPECT_EQ(CellText(m, 1, 0), "DELTA");  // 19
    EXPECT_EQ(CellText(m, 2, 0), "GAMMA");  // 18
    EXPECT_EQ(CellText(m, 3, 0), "ALPHA");  // 13
    // Without column clustering, the crosstab's order.
    for (int c = 1; c <= 4; ++c)
      EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString().trimmed().toStdString(), form->Crosstab.CellText(0, c));
  }));
  EXPECT_EQ(form->Session().State.KeywordFreqList.Lines(), keywordsBefore);

  const IniFile ini = IniFile::Load(form->Session().Settings.GlobalSettingsFile);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Heatmap colors", -1), 3);
  EXPECT_FALSE(ini.ReadBool("OPTIONS", "Cluster columns", true));
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Heat Font Size", -1), 10);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Word Font Size", -1), 11);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Group Font Size", -1), 9);

  EXPECT_TRUE(OpenMap(*form, [&](THeatMapDlg& w) {
    EXPECT_EQ(w.ColorScheme->currentIndex(), 3);
    EXPECT_FALSE(w.ClusterCol->isChecked());
    EXPECT_FALSE(w.TopTree->isVisible());
    // The heat font one point larger, the rows fitted to it.
    const QFontMetrics metrics(w.HeatGrid->font());
    EXPECT_EQ(w.HeatGrid->font().pointSize(), 10);
    EXPECT_EQ(w.RowHeight(), static_cast<int>(std::lround(1.1 * metrics.height())));
  }));
}

// The columns are named by their labels wherever the map shows them: by
// "<variables>" each column is a text variable, stored as its number.
TEST(HeatMap, ColumnItemsAreNamedByTheGroupLabels) {
  test::SmallDataFile l(
      "CODERS.DBF", {{"TEXT", 'M', 10, 0}, {"CODE", 'M', 10, 0}, {"AGE", 'N', 3, 0}}, 4,
      [](DbfTable& t, int i) {
        const Case& c = kCases[i];
        t.SetMemo(0, test::Repeat("alpha", c.alpha) + test::Repeat("gamma", c.gamma));
        t.SetMemo(1, test::Repeat("beta", c.beta) + test::Repeat("delta", c.delta) + test::Repeat("alpha", 1));
        t.SetNumber(2, c.age);
      },
      "[Lexitune]\r\nMinFreq2=1\r\n");
  auto form = Start(l, {"TEXT", "CODE", "/", "AGE"});
  CrosstabPage& page = *form->CrossPage;
  const int variables = page.CrossWith->findText("<variables>");
  ASSERT_GE(variables, 0);
  page.CrossWith->setCurrentIndex(variables);
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  ASSERT_EQ(form->Crosstab.CellText(0, 1), "TEXT");
  ASSERT_EQ(form->Crosstab.CellText(0, 2), "CODE");

  EXPECT_TRUE(OpenMap(*form, [&](THeatMapDlg& w) {
    const HeatAxisClustering& cols = w.ColClustering();
    EXPECT_EQ(cols.names, (std::vector<std::string>{"TEXT", "CODE"}));
    ASSERT_EQ(cols.stepLines.size(), 1u);
    EXPECT_EQ(cols.stepLines[0].substr(0, cols.stepLines[0].rfind('\t')), "TEXT\tCODE");
    ASSERT_EQ(cols.treeLines.size(), 4u);
    EXPECT_EQ((std::set<std::string>{cols.treeLines[1], cols.treeLines[2]}), (std::set<std::string>{"TEXT", "CODE"}));
    // The statistics page names the columns by the same labels.
    const QAbstractItemModel& stats = *w.StatGrid->model();
    std::set<std::string> named;
    for (int r = 0; r < stats.rowCount(); ++r)
      for (int c = 0; c < stats.columnCount(); ++c) {
        const std::string text = QString::fromStdString(CellText(stats, r, c)).trimmed().toStdString();
        if (text == "TEXT" || text == "CODE") named.insert(text);
      }
    EXPECT_EQ(named, (std::set<std::string>{"TEXT", "CODE"}));
  }));
}

}  // namespace heat_map_test
}  // namespace lexi

namespace lexi {
namespace heat_map_test {

// The hits behind two cells of the map opened from the Crosstab page: the
// records of both keywords in both age groups, with the case's text.
TEST(HeatMap, HitsOfSelectedCellsFromTheCrosstab) {
  Launch l;
  auto form = Start(l);
  ASSERT_TRUE(form->Crosstab.CrosstabReady);
  EXPECT_TRUE(OpenMap(*form, [&](THeatMapDlg& w) {
    ASSERT_TRUE(w.HitsBtn->isEnabled());
    const QAbstractItemModel& m = *w.HeatGrid->model();
    auto select = [&](const std::string& keyword, const std::string& age) {
      int row = -1, col = -1;
      for (int r = 0; r < m.rowCount(); ++r)
        if (CellText(m, r, 0) == keyword) row = r;
      for (int c = 1; c < m.columnCount(); ++c)
        if (m.headerData(c, Qt::Horizontal).toString().trimmed().toStdString() == age) col = c;
      ASSERT_GE(row, 0);
      ASSERT_GE(col, 1);
      w.HeatGrid->selectionModel()->select(m.index(row, col), QItemSelectionModel::Select);
    };
    select("ALPHA", "20");
    select("GAMMA", "40");
    const bool shown = test::OnModal<THitDlg>([&] { w.ShowHitsItem->trigger(); }, [&](THitDlg& d) {
      EXPECT_EQ(d.windowTitle(), "List of hits - (4 hits)");
      const QAbstractItemModel& h = *d.HitGrid->model();
      EXPECT_EQ(h.headerData(2, Qt::Horizontal).toString(), "AGE");
      std::vector<std::string> rows;
      for (int r = 0; r < h.rowCount(); ++r)
        rows.push_back(CellText(h, r, 0) + " " + CellText(h, r, 1) + " " + CellText(h, r, 2) + " " + CellText(h, r, 3));
      EXPECT_EQ(rows, (std::vector<std::string>{"1 ALPHA 20 TEXT", "1 GAMMA 20 TEXT", "3 ALPHA 40 TEXT",
                                                "3 GAMMA 40 TEXT"}));
      d.HitGrid->setCurrentIndex(h.index(2, 0));
      EXPECT_EQ(d.FMemo2->toPlainText().toStdString(),
                test::Repeat("alpha", 1) + test::Repeat("beta", 2) + test::Repeat("gamma", 8) +
                    test::Repeat("delta", 9));
      d.reject();
    });
    EXPECT_TRUE(shown);
  }));
}

}  // namespace heat_map_test
}  // namespace lexi
