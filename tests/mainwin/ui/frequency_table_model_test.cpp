/*
 * Checks that the frequency table model mirrors a RunState's word list each time FillWordGrid
 * runs, by hooking WordGridFilled to the model's Refill. The test seeds three words and one
 * keyword, then checks headers, display text, the sort and alignment roles, and how refills follow
 * a narrower Show mode. Finally an offscreen view checks column width and the current cell.
 */
#include "mainwin/ui/FrequencyTableModel.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/UiHelpers.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace frequency_table_model_test {

// Column 1 of the list holds the frequency and column 2 the case count, both at the row index that
// Add returns.
void AddWord(RunState& s, const std::string& word, double freq, double cases) {
  int i = s.WordFreqList.Add(word);
  s.WordFreqList.SetValue(i, 1, freq);
  s.WordFreqList.SetValue(i, 2, cases);
}

TEST(FrequencyTableModel, ShowsTheRowsAndFollowsRefills) {
  test::ScriptedUiServices ui;
  RunState s{ui};
  AddWord(s, "CAF\xC9", 3, 2);
  AddWord(s, "TEA", 1, 1);
  AddWord(s, "WATER", 0, 0);
  s.KeywordFreqList.Add("CAF\xC9");
  s.TotalWordsRead = 4;
  s.ValidCaseCount = 2;
  s.Show = ShowMode::All;

  FrequencyTableModel model(s);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The hook must be set before FillWordGrid runs, or the model is never refilled.
  s.WordGridFilled = [&] { model.Refill(); };
  FillWordGrid(s);

  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 8);
  EXPECT_EQ(model.headerData(7, Qt::Horizontal).toString(), QString::fromUtf8("TF \u2022 IDF"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "FREQUENCY");
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("CAF\u00C9"));
  // 75.0% matches 3 occurrences out of TotalWordsRead 4.
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "75.0%");
  EXPECT_EQ(model.data(model.index(0, 7)).toString(), "0.0");
  // WATER has zero frequency, so its TF•IDF cell is blank and has no sort value.
  EXPECT_EQ(model.data(model.index(2, 7)).toString(), "");
  EXPECT_EQ(model.data(model.index(0, 1), FrequencyTableModel::SortRole).toDouble(), 3.0);
  EXPECT_FALSE(model.data(model.index(2, 7), FrequencyTableModel::SortRole).isValid());
  EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));

  s.Show = ShowMode::Included;
  FillWordGrid(s);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "100.0%");

  // A view of it, offscreen: column 0 at most half the width, column 1 current.
  QTableView view;
  view.setModel(&model);
  view.resize(400, 300);
  // A 200-character word widens column 0, to check that it is capped at half the viewport.
  AddWord(s, std::string(200, 'W'), 1, 1);
  s.Show = ShowMode::All;
  FillWordGrid(s);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ShowFilledWordGrid(view);
  EXPECT_LE(view.columnWidth(0), view.viewport()->width() / 2);
  EXPECT_EQ(view.currentIndex().column(), 1);
  EXPECT_EQ(view.currentIndex().row(), 0);
}

}  // namespace frequency_table_model_test
}  // namespace lexi
