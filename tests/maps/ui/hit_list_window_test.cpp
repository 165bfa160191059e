// The heat map's hit list on a fixture store and data file: two selected
// cells and their crossed combinations, the case text with its keywords
// highlighted, a memo as the additional column, the settings kept, and a
// selection without records.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/QtText.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "maps/ui/HeatmapScaleDialog.h"
#include "maps/ui/HitListWindow.h"
#include "maps/TabPlacement.h"
#include "platform/IniFile.h"
#include "tests/maps/HitFixtures.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace hit_list_window_test {

namespace fs = std::filesystem;

const std::vector<std::string> kKeywords = {"alpha", "beta", "gamma"};

struct Fixture {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  THeatmapScaleDlg scale{ui};
  std::unique_ptr<CaseRecordStore> store = hit_fixtures::MakeStore(false, dirs.folders.tempFolder, 1);
  CrossGroups groups = store->GetTempValue(2, kKeywords);
  VariableInfoList labels = hit_fixtures::Labels();
  std::unique_ptr<DbfTable> table = DbfTable::Open(hit_fixtures::MakeDataFile(dirs.root()));
  std::vector<std::string> savedTitles;

  HitListSource Source() {
    HitListSource s;
    s.text = HitTextSource{store.get(), &groups, &labels, "REGION", {"TEXT"}};
    s.valueHeading = "REGION";
    s.table = table.get();
    return s;
  }

  // The keyword-by-region table of the records (counts of hits per cell).
  HeatMapInput Table() {
    HeatMapInput in;
    in.rows = static_cast<int>(kKeywords.size());
    in.cols = static_cast<int>(groups.groups.size());
    for (const std::string& k : kKeywords) {
      for (int c = 0; c < in.cols; ++c) in.counts.push_back(double(FindHeatHits(*store, groups, {k}, {c}).size()));
      in.keywords.push_back(k);
      in.keywordSlots.push_back({1, 1, 1});
    }
    for (const CrossGroup& g : groups.groups) {
      in.totals.push_back(g.words);
      const std::string heading = g.value.IsEmpty() ? g.label : labels.ValueLabelText(g.label, "REGION");
      in.headings.push_back(heading);
      in.groupNames.push_back(heading);
    }
    return in;
  }

  HeatMapHost Host() {
    HeatMapHost h;
    h.ui = &ui;
    h.settingsFile = dirs.root() / "settings.ini";
    h.scaleDlg = &scale;
    h.saveTable = [this](const std::string& title, const QTableView&) { savedTitles.push_back(title); };
    h.hitSource = [this] { return Source(); };
    return h;
  }
};

// Selects the grid cell of a keyword and a table column.
void SelectCell(THeatMapDlg& w, const std::string& keyword, int column) {
  const HeatGridState& s = w.GridState();
  int row = -1, col = -1;
  for (size_t r = 0; r < s.rowOrder.size(); ++r)
    if (w.Input().keywords[static_cast<size_t>(s.rowOrder[r])] == keyword) row = static_cast<int>(r);
  for (size_t c = 0; c < s.colOrder.size(); ++c)
    if (s.colOrder[c] == column) col = static_cast<int>(c) + 1;
  ASSERT_GE(row, 0);
  ASSERT_GE(col, 1);
  w.HeatGrid->selectionModel()->select(w.HeatGrid->model()->index(row, col), QItemSelectionModel::Select);
}

std::string Cell(const THitDlg& d, int row, int column) {
  return FromQString(d.HitGrid->model()->index(row, column).data().toString());
}

bool Highlighted(const QTextEdit& view, int position) {
  QTextCursor c(view.document());
  c.setPosition(position + 1);
  const QBrush b = c.charFormat().background();
  return b.style() != Qt::NoBrush && b.color() == view.palette().color(QPalette::Highlight);
}

TEST(HitListWindow, TwoCellsListTheirCrossedRecordsWithHighlightedTexts) {
  Fixture f;
  THeatMapDlg w(f.Table(), f.Host());
  w.PrepareOpening();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(w.HitsBtn->isEnabled());
  EXPECT_TRUE(w.ShowHitsItem->isEnabled());
  // alpha in South (column 1) and beta in region 3 (column 2): also alpha
  // in 3 and beta in South.
  SelectCell(w, "alpha", 1);
  SelectCell(w, "beta", 2);
  bool shown = test::OnModal<THitDlg>([&] { w.HitsBtn->click(); }, [&](THitDlg& d) {
    EXPECT_EQ(d.windowTitle(), "List of hits - (3 hits)");
    QAbstractItemModel& m = *d.HitGrid->model();
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 4);
    const char* headings[] = {"RECNO", "KEYWORD", "REGION", "VARIABLE"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), headings[c]);
    const std::vector<std::vector<std::string>> rows = {
        {"2", "alpha", "South", "TEXT"}, {"4", "alpha", "3", "TEXT"}, {"5", "beta", "South", "TEXT"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(d, r, c), rows[size_t(r)][size_t(c)]) << r << "," << c;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.HitGridGetAlignment(c), Qt::AlignCenter);
    // The first row's text on activation: alpha highlighted, gamma not.
    EXPECT_EQ(d.FMemo2->toPlainText(), "alpha gamma");
    EXPECT_TRUE(Highlighted(*d.FMemo2, 0));
    EXPECT_FALSE(Highlighted(*d.FMemo2, 6));
    // Row 2 of the grid: case 4.
    d.HitGrid->setCurrentIndex(m.index(1, 0));
    EXPECT_EQ(d.FMemo2->toPlainText(), "alpha");
    EXPECT_TRUE(Highlighted(*d.FMemo2, 0));
    // Row 3: case 5's text; its keyword beta is highlighted as a selected keyword.
    d.HitGrid->setCurrentIndex(m.index(2, 0));
    EXPECT_EQ(d.FMemo2->toPlainText(), "beta");
    EXPECT_TRUE(Highlighted(*d.FMemo2, 0));
    // Saved under its title.
    d.SpeedButton11->click();
    fs::create_directories(LEXI_SCREENSHOT_DIR);
    EXPECT_TRUE(d.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/hit_list.png")));
    d.SpeedButton6->click();
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.savedTitles, (std::vector<std::string>{"Crosstabulation hits"}));

  // A selection without records.
  w.HeatGrid->clearSelection();
  SelectCell(w, "gamma", 2);
  w.ShowHits();
  EXPECT_TRUE(f.ui.Saw("No hit!"));
}

TEST(HitListWindow, MemoAsAdditionalColumnAndSettingsKept) {
  Fixture f;
  const fs::path settings = f.dirs.root() / "settings.ini";
  auto make = [&] {
    HitListHost h;
    h.ui = &f.ui;
    h.settingsFile = settings;
    h.source = f.Source();
    h.keywords = {"alpha"};
    return std::make_unique<THitDlg>(h, FindHeatHits(*f.store, f.groups, {"alpha"}, {0, 1, 2, 3}));
  };
  {
    auto d = make();
    d->Initialize();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // "<none>", then every field but the cross variable.
    std::vector<std::string> items;
    for (int i = 0; i < d->AddVar->count(); ++i) items.push_back(FromQString(d->AddVar->itemText(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"<none>", "NAME", "TEXT", "NOTE"}));
    // A character field: fitted and not centred.
    d->AddVar->setCurrentText("NAME");
    EXPECT_EQ(Cell(*d, 0, 4), "Ann");
    EXPECT_EQ(d->HitGridGetAlignment(4), Qt::AlignLeft | Qt::AlignVCenter);
    // The memo: the rest of the grid's width, several lines per cell.
    d->AddVar->setCurrentText("NOTE");
    ASSERT_EQ(d->HitGrid->model()->columnCount(), 5);
    EXPECT_EQ(d->HitGrid->model()->headerData(4, Qt::Horizontal).toString(), "NOTE");
    EXPECT_EQ(Cell(*d, 0, 4), "first note");
    EXPECT_EQ(Cell(*d, 2, 4), "fourth");
    int others = 0;
    for (int c = 0; c < 4; ++c) others += d->HitGrid->columnWidth(c);
    EXPECT_EQ(d->HitGrid->columnWidth(4), d->HitGrid->viewport()->width() - others - 20);
    EXPECT_TRUE(d->HitGrid->wordWrap());
    d->resize(900, 600);
    QApplication::processEvents();
    others = 0;
    for (int c = 0; c < 4; ++c) others += d->HitGrid->columnWidth(c);
    EXPECT_EQ(d->HitGrid->columnWidth(4), d->HitGrid->viewport()->width() - others - 20);
    // Back to a character field: rows the memo made taller are one line again.
    d->resize(330, 600);
    QApplication::processEvents();
    ASSERT_GT(d->HitGrid->rowHeight(0), 20);  // "first note" wraps in the narrow memo column
    d->AddVar->setCurrentText("NAME");
    for (int r = 0; r < d->HitGrid->model()->rowCount(); ++r) EXPECT_EQ(d->HitGrid->rowHeight(r), 20) << r;
    d->resize(900, 600);
    QApplication::processEvents();
    // Back to four columns.
    d->AddVar->setCurrentIndex(0);
    EXPECT_EQ(d->HitGrid->model()->columnCount(), 4);
    d->AddVar->setCurrentText("NOTE");
    d->move(40, 50);
    d->resize(640, 420);
    d->accept();
  }
  const IniFile ini = IniFile::Load(settings);
  EXPECT_EQ(ini.ReadString("OPTIONS", "Hit var", ""), "NOTE");
  EXPECT_FALSE(ini.ReadBool("OPTIONS", "Hit State", true));
  TabPlacement p;
  ASSERT_TRUE(ParseTabPlacement(ini.ReadString("OPTIONS", "Hit", ""), p));
  EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(640, 420));
  {
    auto d = make();
    d->Initialize();
    EXPECT_EQ(d->AddVar->currentText(), "NOTE");
    EXPECT_EQ(d->HitGrid->model()->columnCount(), 5);
    EXPECT_EQ(d->width(), 640);
  }
  // A variable that is no longer a choice, and an unreadable placement, are ignored.
  IniFile bad = IniFile::Load(settings);
  bad.WriteString("OPTIONS", "Hit var", "GONE");
  bad.WriteString("OPTIONS", "Hit", "x\ty");
  bad.Save(settings);
  auto d = make();
  d->Initialize();
  EXPECT_EQ(d->AddVar->currentIndex(), 0);
  EXPECT_EQ(d->HitGrid->model()->columnCount(), 4);
}

// A restored additional variable on a long list reads the data file only
// for the rows in view, not for the rows a hidden grid would measure.
TEST(HitListWindow, RestoredAdditionalColumnReadsOnlyTheRowsShown) {
  Fixture f;
  constexpr uint32_t kRecords = 600;
  const fs::path folder = f.dirs.root() / "long";
  fs::create_directories(folder);
  {
    auto t = DbfTable::Create(folder / "LONG.DBF", {{"NAME", 'C', 12, 0}, {"TEXT", 'C', 20, 0}});
    for (uint32_t r = 1; r <= kRecords; ++r) {
      t->Append();
      t->SetString(0, "case " + std::to_string(r));
      t->SetString(1, "alpha");
      t->Post();
    }
    t->Close();
  }
  const std::unique_ptr<DbfTable> table = DbfTable::Open(folder / "LONG.DBF");
  std::vector<HeatHit> hits;
  for (uint32_t r = 1; r <= kRecords; ++r) hits.push_back(HeatHit{0, r, 0, 1, 0});
  HitListHost h;
  h.ui = &f.ui;
  h.settingsFile = f.dirs.root() / "settings.ini";
  h.source = f.Source();
  h.source.table = table.get();
  IniFile ini;
  ini.WriteString("OPTIONS", "Hit var", "NAME");
  ini.Save(h.settingsFile);

  THitDlg d(h, hits);
  d.Initialize();
  ASSERT_EQ(d.HitGrid->model()->columnCount(), 5);
  EXPECT_EQ(d.Model().RecordsRead(), 0u);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::processEvents();
  const int shown = d.HitGrid->rowAt(d.HitGrid->viewport()->height() - 1) - d.HitGrid->rowAt(0) + 1;
  ASSERT_GT(shown, 1);
  EXPECT_GT(d.Model().RecordsRead(), 0u);
  EXPECT_LE(d.Model().RecordsRead(), static_cast<size_t>(shown) + 1);
  EXPECT_EQ(Cell(d, 0, 4), "case 1");
  EXPECT_GE(d.HitGrid->columnWidth(4), d.HitGrid->fontMetrics().horizontalAdvance("case 1"));
}

}  // namespace hit_list_window_test
}  // namespace lexi
