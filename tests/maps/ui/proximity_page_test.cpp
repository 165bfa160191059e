// The proximity page and the statistics page on runs made by hand, without
// the dendrogram window: a run of one item (one empty table row, a plot of
// the item alone), the hidden count columns of the frequency cosine, the
// statistics model's bold rows, and an empty page before any run.
#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "engine/ui/QtText.h"
#include "maps/ui/ProximityPage.h"
#include "maps/ui/StatisticsPage.h"

namespace lexi {
namespace {

std::shared_ptr<KeywordClusterResult> HandRun(const std::vector<std::string>& names, float cell) {
  auto run = std::make_shared<KeywordClusterResult>();
  run->ItemNames = names;
  const int n = static_cast<int>(names.size());
  run->Counts = PairCounts(n);
  run->SimilarityMatrix = SingleMatrix(n, n);
  for (int i = 1; i <= n; ++i) {
    run->Counts.Add(i, i, 4);
    for (int j = i + 1; j <= n; ++j) {
      run->Counts.Add(i, j, 2);
      run->SimilarityMatrix.Put(i, j, cell);
    }
  }
  for (int b = 2; b <= n; ++b) {
    run->Steps.Merges.push_back({1, b});
    run->Steps.MergeValues.push_back(cell);
  }
  return run;
}

TEST(ProximityPage, EmptyBeforeARunAndOneEmptyRowForOneItem) {
  SilentUiServices ui;
  ProximityHost host;
  host.ui = &ui;
  const TFileDialog dialog;
  std::filesystem::path folder;
  host.saveChartDlg = &dialog;
  host.pictureFolder = &folder;
  TProximityPage page(host);
  page.resize(600, 400);
  page.show();
  EXPECT_FALSE(page.PrintBtn->isEnabled());
  EXPECT_FALSE(page.SaveBtn->isEnabled());
  page.ShowPage();
  EXPECT_EQ(page.CoocMemo->count(), 0);

  const auto one = HandRun({"alone"}, 0);
  ProximitySource source;
  page.SetRun(one, source, 0);
  page.ShowPage();
  EXPECT_TRUE(page.Rows().empty());
  ASSERT_EQ(page.CoocGrid->model()->rowCount(), 1);
  for (int c = 0; c < page.CoocGrid->model()->columnCount(); ++c)
    EXPECT_FALSE(page.CoocGrid->model()->index(0, c).data().isValid());
  ASSERT_EQ(page.CoocMemo->count(), 1);
  EXPECT_EQ(FromQString(page.CoocMemo->item(0)->text()), " alone");
  EXPECT_TRUE(page.SearchPartner().empty());
  // A plot of one line is saved, printed and copied like any other.
  EXPECT_TRUE(page.SaveBtn->isEnabled());
  EXPECT_TRUE(page.PrintBtn->isEnabled());
  // The picture of a plot of one line.
  const QtPicture picture = page.PlotPicture();
  EXPECT_EQ(picture.size.width(), page.ScalePanel->width() + 2);
}

TEST(ProximityPage, FrequencyCosineHidesTheCounts) {
  SilentUiServices ui;
  ProximityHost host;
  host.ui = &ui;
  TProximityPage page(host);
  const auto run = HandRun({"one", "two", "three"}, 0.25f);
  for (const int coefficient : {1, 4}) {
    ProximitySource source;
    source.coefficient = coefficient;
    page.SetRun(run, source, 0);
    page.ShowPage();
    ASSERT_EQ(page.Rows().size(), 2u);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(page.CoocGrid->isColumnHidden(c), coefficient == 4) << coefficient;
    EXPECT_FALSE(page.CoocGrid->isColumnHidden(4));
  }
}

// The plot picture is written band by band: every band gets the pixels of
// the whole picture painted at once, lines cut by a band's edge included.
TEST(ProximityPage, PlotPictureBandsMatchTheWholePicture) {
  SilentUiServices ui;
  ProximityHost host;
  host.ui = &ui;
  TProximityPage page(host);
  page.resize(600, 400);
  page.show();
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("item" + std::to_string(i));
  page.SetRun(HandRun(names, 0.25f), ProximitySource{}, 0);
  page.ShowPage();
  ASSERT_EQ(page.CoocMemo->count(), 12);
  const QtPicture plot = page.PlotPicture();
  const PaintedPicture picture(plot);
  const int w = picture.Width(), h = picture.Height();
  const size_t stride = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> whole(stride * static_cast<size_t>(h)), banded(whole.size());
  picture.ReadRows(0, h, whole.data(), stride);
  for (int top = 0; top < h; top += 5)
    picture.ReadRows(top, std::min(5, h - top), banded.data() + stride * static_cast<size_t>(top), stride);
  EXPECT_TRUE(whole == banded);
  // The lines are there: inside the frame, below the scale, not every
  // pixel is the background's light yellow.
  const int lines = 12 * QFontMetrics(page.CoocMemo->font()).height();
  const int linesTop = h - lines - 1;
  int written = 0;
  for (int y = linesTop; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const uint8_t* px = whole.data() + stride * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
      written += !(px[0] == 255 && px[1] == 255 && px[2] == 191);
    }
  EXPECT_GT(written, 0);
}

TEST(StatisticsPage, ModelCellsAndBoldRows) {
  SilentUiServices ui;
  TStatisticsPage page(ui, nullptr);
  const auto run = HandRun({"one", "two", "three"}, 0.25f);
  StatisticsInput in;
  page.SetRun(run, in);
  EXPECT_EQ(page.Model->rowCount(), 0);
  page.MatrixTypeChange();
  const QAbstractItemModel& m = *page.Model;
  EXPECT_EQ(m.rowCount(), 3 * 3 + 14);
  EXPECT_EQ(m.columnCount(), 4);
  EXPECT_EQ(FromQString(m.index(0, 0).data().toString()), "CLUSTER ANALYSIS");
  EXPECT_TRUE(m.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(m.index(6, 0).data(Qt::FontRole).isValid());
  EXPECT_FALSE(m.index(6, 3).data().isValid());  // above the diagonal
  EXPECT_FALSE(page.SaveBtn->isEnabled());       // no saving routine given
  EXPECT_TRUE(page.PrintBtn->isEnabled());
}

}  // namespace
}  // namespace lexi
