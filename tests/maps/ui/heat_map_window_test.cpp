// The heat map window on a table of its own: side trees that follow the
// grid, the keyword search of a row cluster, the similarity and statistics
// pages with their save titles, the dendrogram pages' zoom limits, and a
// screenshot for review.
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/DataModule.h"
#include "engine/NumberFormat.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "maps/ui/HeatmapScaleDialog.h"
#include "platform/IniFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

// rows keywords in three families of profiles over six groups.
HeatMapInput Table(int rows) {
  HeatMapInput in;
  in.rows = rows;
  in.cols = 6;
  const double families[3][6] = {{9, 7, 1, 0, 1, 0}, {0, 1, 8, 9, 1, 0}, {1, 0, 0, 1, 7, 9}};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < in.cols; ++c) in.counts.push_back(families[r % 3][c] * (1 + r % 4) + (r * 7 + c * 3) % 3);
    in.keywords.push_back("WORD" + std::to_string(r + 1));
    in.keywordSlots.push_back({double(rows - r), double(r), double(r)});
  }
  for (int c = 0; c < in.cols; ++c) {
    in.totals.push_back(400 + 10 * c);
    in.headings.push_back("GROUP " + std::to_string(c + 1));
    in.groupNames.push_back("GROUP " + std::to_string(c + 1));
  }
  return in;
}

struct Fixture {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  THeatmapScaleDlg scale{ui};
  std::vector<std::string> retrieved;
  std::vector<std::string> savedTitles;

  HeatMapHost Host() {
    HeatMapHost h;
    h.ui = &ui;
    h.settingsFile = dirs.root() / "settings.ini";
    h.scaleDlg = &scale;
    h.retrieve = [this](const std::string& w) { retrieved.push_back(w); };
    h.saveTable = [this](const std::string& title, const QTableView&) { savedTitles.push_back(title); };
    return h;
  }
};

// The opening as the main window runs it.
void Open(THeatMapDlg& w) {
  w.PrepareOpening();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

int InkRows(const QImage& image) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixelColor(x, y) != QColor(Qt::white);
    rows += ink;
  }
  return rows;
}

TEST(HeatMapWindow, SideTreesSearchStatisticsAndScreenshot) {
  Fixture f;
  THeatMapDlg w(Table(60), f.Host());
  Open(w);
  EXPECT_EQ(w.StatusLabel->text(), "");
  ASSERT_TRUE(w.RowClustering().clustered);
  ASSERT_TRUE(w.LeftTree->isVisible());
  ASSERT_TRUE(w.TopTree->isVisible());

  // The side trees hold the dendrograms' bands, and the left one follows
  // the grid when it scrolls.
  const QImage left = w.LeftTree->grab().toImage();
  EXPECT_GT(InkRows(left), left.height() / 4);
  EXPECT_GT(InkRows(w.TopTree->grab().toImage()), w.TopTree->height() / 4);
  w.HeatGrid->verticalScrollBar()->setValue(w.HeatGrid->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_NE(w.LeftTree->grab().toImage(), left);

  // Three row clusters; a click on the first leaf's row of the keyword
  // dendrogram picks its cluster's keywords in leaf order.
  w.NbW->setValue(3);
  EXPECT_EQ(w.WNbCluster->value(), 3);
  w.PageControl->setCurrentWidget(w.WordPage);
  QApplication::processEvents();
  const HeatAxisClustering& rows = w.RowClustering();
  w.WTreeMouseDown(0);
  EXPECT_EQ(w.SearchWordsText(), "");  // above the first row: nothing
  // Row 1 of the dendrogram is drawn at one line height (the nearest row
  // is taken, so a close estimate of it is enough).
  const int lineHeight = static_cast<int>(std::lround(1.2 * QFontMetrics(QFont("Arial", 9)).height()));
  w.WTreeMouseDown(lineHeight);
  const std::string expected = ClusterSearchWords(rows, w.GridState().rowClusters, rows.leafOrder.front());
  EXPECT_EQ(w.SearchWordsText(), expected);
  EXPECT_EQ(expected.front(), ';');
  EXPECT_TRUE(w.SearchWords->isEnabled());
  w.SearchWordsClick();
  ASSERT_EQ(f.retrieved.size(), 1u);
  EXPECT_EQ(f.retrieved.front(), expected);
  // A new count clears them.
  w.NbW->setValue(2);
  EXPECT_EQ(w.SearchWordsText(), "");
  EXPECT_FALSE(w.SearchWords->isEnabled());

  // Similarity pages and the statistics page's save titles.
  EXPECT_EQ(w.WordGrid->model()->index(0, 0).data().toString().toStdString(), FormatFixed(1.0, 2, 10));
  EXPECT_EQ(w.WordGrid->model()->rowCount(), 60);
  EXPECT_EQ(w.GroupGrid->model()->headerData(2, Qt::Horizontal).toString(), "GROUP 3");
  EXPECT_GE(w.WordGrid->columnWidth(0), 35);
  for (int page = 0; page < 3; ++page) {
    w.StatTabs->setCurrentIndex(page);
    w.StatSaveClick();
  }
  EXPECT_EQ(f.savedTitles,
            (std::vector<std::string>{"Clustering statistics", "Word by Word matrix", "Group by Group matrix"}));

  // The map's picture: the cells in their heat colours beside the labels,
  // the keyword tree at the left, and the same pixels whether it is painted
  // whole or band by band (as the picture files are written).
  {
    const QtPicture picture = w.MapPicture();
    const QImage whole = RenderPicture(picture).convertToFormat(QImage::Format_RGB888);
    const int cellsLeft = w.LeftTree->width() + w.HeatGrid->columnWidth(0);
    const int rowsTop = w.TopTree->height() + w.HeatHeader->height();
    for (int r : {0, 17, 59})
      for (int c : {1, 4, 6}) {
        const double value = w.Values().At(w.GridState().rowOrder[static_cast<size_t>(r)],
                                           w.GridState().colOrder[static_cast<size_t>(c - 1)]);
        const HeatScale scale = ComputeHeatScale(0, w.RangeMaximum(), w.MinVal->value(), w.MaxVal->value());
        const QColor expected = HeatQColor(GetHeatColor(w.ColorScheme->currentIndex(), HeatOf(value, scale)));
        EXPECT_EQ(whole.pixelColor(cellsLeft + (c - 1) * w.ColumnWidth() + w.ColumnWidth() / 2,
                                   rowsTop + r * w.RowHeight() + w.RowHeight() / 2),
                  expected)
            << r << "," << c;
      }
    QImage leftBand = whole.copy(0, rowsTop, w.LeftTree->width(), 60 * w.RowHeight());
    EXPECT_GT(InkRows(leftBand), leftBand.height() / 4);
    // Right of the tree every pixel is the same; the stretched tree's lines
    // may fall a pixel apart where a band cuts them.
    const PaintedPicture bands(picture);
    const int width = whole.width(), treeW = w.LeftTree->width();
    std::vector<uint8_t> rows(static_cast<size_t>(width) * 3 * 7);
    int differingRight = 0, differingTree = 0, treePixels = 0;
    for (int top = 0; top < whole.height(); top += 7) {
      const int count = std::min(7, whole.height() - top);
      bands.ReadRows(top, count, rows.data(), static_cast<size_t>(width) * 3);
      for (int i = 0; i < count; ++i) {
        const uint8_t* a = rows.data() + static_cast<size_t>(i) * static_cast<size_t>(width) * 3;
        const uint8_t* b = whole.constScanLine(top + i);
        for (int x = 0; x < width; ++x) {
          const bool same = std::memcmp(a + 3 * x, b + 3 * x, 3) == 0;
          if (x >= treeW) {
            differingRight += !same;
          } else {
            ++treePixels;
            differingTree += !same;
          }
        }
      }
    }
    EXPECT_EQ(differingRight, 0);
    EXPECT_LT(differingTree, treePixels / 100);
  }

  // The track bars keep MaxVal above MinVal, each pushing the other.
  w.MinVal->setValue(99);
  EXPECT_EQ(w.MaxVal->value(), 100);
  w.MaxVal->setValue(40);
  EXPECT_EQ(w.MinVal->value(), 39);
  EXPECT_EQ(w.Legend->Texts()[0], FormatFixed(w.RangeMaximum() * 0.39, 2) + "%");
  w.MaxVal->setValue(1);
  EXPECT_EQ(w.MinVal->value(), 0);
  // Without the records behind the cells there is no hit list.
  EXPECT_FALSE(w.HitsBtn->isEnabled());
  EXPECT_FALSE(w.ShowHitsItem->isEnabled());

  // The dendrogram pages' zoom stays within 4 .. 30 points.
  for (int i = 0; i < 40; ++i) w.ZoomTree(true, 1);
  w.accept();
  const IniFile ini = IniFile::Load(f.dirs.root() / "settings.ini");
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Group Font Size", 0), 30);

  fs::create_directories(LEXI_SCREENSHOT_DIR);
  THeatMapDlg shot(Table(24), f.Host());
  Open(shot);
  shot.NbW->setValue(3);
  shot.NbG->setValue(2);
  QApplication::processEvents();
  // Both trees drawn also with the large group font the first window kept.
  EXPECT_GT(InkRows(shot.TopTree->grab().toImage()), shot.TopTree->height() / 4);
  EXPECT_TRUE(shot.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/heat_map.png")));
}

// rows keywords over cols groups whose profiles differ unevenly, so the
// groups merge in a tree of several levels.
HeatMapInput GroupTable(int rows, int cols) {
  HeatMapInput in = Table(rows);
  in.cols = cols;
  in.counts.clear();
  in.totals.clear();
  in.headings.clear();
  in.groupNames.clear();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) in.counts.push_back(1 + (r * 7 + c * c * 3 + r * c) % 11);
  for (int c = 0; c < cols; ++c) {
    in.totals.push_back(300 + 10 * c);
    in.headings.push_back("GROUP " + std::to_string(c + 1));
    in.groupNames.push_back("GROUP " + std::to_string(c + 1));
  }
  return in;
}

bool Ink(const QImage& image, int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); }

// The column tree drawn in image above the column labels: the leaf of
// column position j (0-based, left to right) at x = centres[j], the
// labels' edge at row bottom. Every merge of the clustering has its join,
// a run of ink across the gap between the last leaf of its left part and
// the first of its right part; the first merges sit nearest the labels,
// each above the joins it holds; every leaf's line reaches the bottom row.
void ExpectEveryJoinFacingTheLabels(const QImage& image, const std::vector<int>& centres, int bottom,
                                    const HeatAxisClustering& axis, const char* where) {
  SCOPED_TRACE(where);
  const int n = axis.Count();
  ASSERT_EQ(static_cast<int>(centres.size()), n);
  std::vector<int> position(static_cast<size_t>(n) + 1);
  for (int j = 0; j < n; ++j) position[static_cast<size_t>(axis.leafOrder[static_cast<size_t>(j)])] = j;
  for (int j = 0; j < n; ++j) EXPECT_TRUE(Ink(image, centres[static_cast<size_t>(j)], bottom)) << "leaf " << j;
  // The leaf positions under each cluster, named by the item that takes
  // the other in.
  std::vector<std::vector<int>> members(static_cast<size_t>(n) + 1);
  std::vector<int> joinRow(static_cast<size_t>(n) + 1, bottom + 1);
  for (int k = 1; k <= n; ++k) members[static_cast<size_t>(k)] = {position[static_cast<size_t>(k)]};
  ASSERT_EQ(axis.steps.Merges.size(), static_cast<size_t>(n - 1));
  for (const ClusterMerge& m : axis.steps.Merges) {
    auto& a = members[static_cast<size_t>(m.a)];
    auto& b = members[static_cast<size_t>(m.b)];
    const bool aLeft = *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
    const auto& left = aLeft ? a : b;
    const auto& right = aLeft ? b : a;
    const int x1 = centres[static_cast<size_t>(*std::max_element(left.begin(), left.end()))];
    const int x2 = centres[static_cast<size_t>(*std::min_element(right.begin(), right.end()))];
    // The lowest row with ink all the way across the gap.
    int row = -1;
    for (int y = bottom; y >= 0 && row < 0; --y) {
      bool across = true;
      for (int x = x1; x <= x2 && across; ++x) across = Ink(image, x, y);
      if (across) row = y;
    }
    EXPECT_GE(row, 0) << "no join of " << m.a << " and " << m.b;
    EXPECT_LT(row, std::min(joinRow[static_cast<size_t>(m.a)], joinRow[static_cast<size_t>(m.b)]))
        << "join of " << m.a << " and " << m.b << " not above the joins it holds";
    a.insert(a.end(), b.begin(), b.end());
    // Contiguous along the leaves, or the merges were read wrongly.
    EXPECT_EQ(*std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end()) + 1,
              static_cast<int>(a.size()));
    joinRow[static_cast<size_t>(m.a)] = row;
  }
}

// The column dendrogram above the column labels is the row tree turned on
// its side: leaves towards the labels, every join kept, on the screen and
// in the saved picture.
TEST(HeatMapWindow, ColumnTreeKeepsEveryJoinFacingTheLabels) {
  for (int cols : {6, 10}) {
    SCOPED_TRACE(cols);
    Fixture f;
    TDM dm(f.ui);
    fs::path folder = f.dirs.root();
    HeatMapHost host = f.Host();
    host.saveChartDlg = &dm.SaveChartDlg;
    host.pictureFolder = &folder;
    THeatMapDlg w(GroupTable(14, cols), host);
    Open(w);
    QApplication::processEvents();
    const HeatAxisClustering& axis = w.ColClustering();
    ASSERT_TRUE(axis.clustered);
    ASSERT_TRUE(w.TopTree->isVisible());
    // On the screen: the columns' centres as the grid shows them.
    std::vector<int> centres;
    for (int c = 1; c <= cols; ++c) {
      const QPoint mid(w.HeatGrid->columnViewportPosition(c) + w.HeatGrid->columnWidth(c) / 2, 0);
      centres.push_back(w.TopTree->mapFrom(&w, w.HeatGrid->viewport()->mapTo(&w, mid)).x());
    }
    const QImage screen = w.TopTree->grab().toImage();
    ExpectEveryJoinFacingTheLabels(screen, centres, screen.height() - 1, axis, "screen");
    // The row tree's leaves face the row labels at its right.
    const QImage rowsTree = w.LeftTree->grab().toImage();
    const int firstRow = w.HeatGrid->viewport()->mapTo(&w, QPoint(0, w.HeatGrid->rowViewportPosition(0) +
                                                                          w.RowHeight() / 2)).y();
    const int leafY = w.LeftTree->mapFrom(&w, QPoint(0, firstRow)).y();
    bool leafInk = false;
    for (int dy = -1; dy <= 1; ++dy) leafInk |= Ink(rowsTree, rowsTree.width() - 1, leafY + dy);
    EXPECT_TRUE(leafInk) << "the first row's leaf does not reach the labels";
    if (cols == 10) {
      fs::create_directories(LEXI_SCREENSHOT_DIR);
      EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/heat_map_columns.png")));
    }

    // The saved picture: the tree above the headings, from the cells' left.
    const fs::path png = f.dirs.root() / "map.png";
    f.ui.Queue(test::SavedAs{png, 1});
    w.SaveBtnClick(false);
    QImage saved(QString::fromStdString((f.dirs.root() / "map.PNG").string()));
    ASSERT_FALSE(saved.isNull());
    const int cellsLeft = w.LeftTree->width() + w.HeatGrid->columnWidth(0);
    std::vector<int> pictureCentres;
    for (int c = 0; c < cols; ++c) pictureCentres.push_back(cellsLeft + c * w.ColumnWidth() + w.ColumnWidth() / 2);
    ExpectEveryJoinFacingTheLabels(saved, pictureCentres, w.TopTree->height() - 1, axis, "saved picture");
    w.accept();
  }
}

TEST(HeatMapWindow, AxisBeyondTheLimitIsNotClustered) {
  Fixture f;
  HeatMapInput in = Table(3);
  // 5,001 groups.
  in.cols = kMaxHeatClusterItems + 1;
  in.counts.assign(static_cast<size_t>(in.rows) * static_cast<size_t>(in.cols), 1.0);
  in.totals.assign(static_cast<size_t>(in.cols), 3.0);
  in.headings.assign(static_cast<size_t>(in.cols), "G");
  in.groupNames.assign(static_cast<size_t>(in.cols), "G");
  // The user's choice, saved by an earlier map.
  {
    IniFile ini = IniFile::Load(f.dirs.root() / "settings.ini");
    ini.WriteBool("OPTIONS", "Cluster columns", true);
    ini.Save(f.dirs.root() / "settings.ini");
  }
  THeatMapDlg w(std::move(in), f.Host());
  w.PrepareOpening();
  EXPECT_FALSE(w.ClusterCol->isChecked());
  EXPECT_FALSE(w.ClusterCol->isEnabled());
  EXPECT_TRUE(w.ClusterRow->isChecked());
  EXPECT_EQ(w.StatusLabel->text(), "Columns are not clustered: more than 5,000 groups");
  EXPECT_EQ(w.GridState().colOrder.front(), 0);
  EXPECT_EQ(w.GridState().colOrder.back(), kMaxHeatClusterItems);
  // Closing keeps the saved choice: the box was off only for this table.
  w.reject();
  EXPECT_TRUE(IniFile::Load(f.dirs.root() / "settings.ini").ReadBool("OPTIONS", "Cluster columns", false));
}

}  // namespace
}  // namespace lexi
