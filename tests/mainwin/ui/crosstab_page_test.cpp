// The Crosstab page offscreen: the table built when the page opens, the
// statistic columns with their headings and tails, the rebuilds the choices
// start, memory and disk mode alike, Recount, and the crosstab in the host
// report at Close. The statistics are checked against scipy's values for
// the same data (tools/make_crosstab_window_reference.py).
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/CaseRecords.h"
#include "engine/WordCount.h"
#include "engine/UiHelpers.h"
#include "mainwin/ui/MainWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace crosstab_page_test {

namespace fs = std::filesystem;

// The cases of the data file (as in the reference script): AGE, TEXT.
const std::pair<int, const char*> kCases[] = {
    {20, "cat dog"},       {30, "cat cat bird"}, {40, "dog"}, {50, "cat bird bird"}, {60, "dog dog fish"},
    {70, "bird"},          {20, "cat fish"},     {40, "bird dog dog"}, {60, "cat"},  {70, "bird bird fish"},
};

// Scripted services that run a hook whenever a pass lets events run.
struct HookedUi : test::ScriptedUiServices {
  std::function<void()> hook;
  void PumpEvents() override {
    test::ScriptedUiServices::PumpEvents();
    if (hook) hook();
  }
};

struct Launch {
  test::TestFolders dirs;
  HookedUi ui;
  TDM dm{ui};
  fs::path data;

  // The cases `copies` times over.
  explicit Launch(const std::string& optionsText = "", int copies = 1) {
    data = dirs.root() / "data/NOTES.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"AGE", 'N', 3, 0}, {"NAME", 'C', 8, 0}});
    for (int copy = 0; copy < copies; ++copy)
      for (const auto& [age, text] : kCases) {
        t->Append();
        t->SetMemo(0, text);
        t->SetNumber(1, age);
        t->SetString(2, "x");
        t->Post();
      }
    t->Close();
    // Without a dictionary every word counted at least once is a keyword.
    dirs.Write("data/NOTES.OPT", "[Lexitune]\r\nMinFreq2=1\r\n" + optionsText);
  }
};

// The word count the program runs (MainSession::CountWords), counted.
struct RealCount {
  int calls = 0;

  CountOptionChanges operator()(MainSession& s) {
    ++calls;
    CountOptionChanges changes = s.CountWords();
    EXPECT_FALSE(changes.UncheckPreprocessing);
    EXPECT_EQ(changes.Error, "");
    EXPECT_EQ(s.DM.Table2, s.State.CaseRecords.get());
    return changes;
  }
};

std::unique_ptr<TForm1> Start(Launch& l, std::vector<std::string> args, std::shared_ptr<RealCount> count) {
  auto form = std::make_unique<TForm1>(std::move(args), l.dirs.folders, l.ui, l.dm);
  form->resize(900, 600);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  EXPECT_FALSE(form->Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  form->SetWordCounter([count](MainSession& s) { return (*count)(s); });
  return form;
}

// The grid as the view shows it: the heading row, then every row.
std::vector<std::vector<std::string>> Grid(TForm1& form) {
  QAbstractItemModel* m = form.CrossPage->CrossGrid->model();
  std::vector<std::vector<std::string>> rows(1);
  for (int c = 0; c < m->columnCount(); ++c) rows[0].push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
  for (int r = 0; r < m->rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < m->columnCount(); ++c) rows.back().push_back(m->index(r, c).data().toString().toStdString());
  }
  return rows;
}

// The keyword's row of the grid.
std::vector<std::string> Row(TForm1& form, const std::string& keyword) {
  for (auto& row : Grid(form))
    if (!row.empty() && row[0] == keyword) return row;
  ADD_FAILURE() << "no row " << keyword;
  return {};
}

struct Reference {
  double value = 0;
  double p = 0;  // two-sided (tau-b, r); upper-tail (chi2)
};

// keyword + "/" + stat -> reference values.
std::map<std::string, Reference> ReadReference() {
  std::map<std::string, Reference> ref;
  std::ifstream in(test::Fixture("crosstab/window_reference.csv"));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string keyword, stat, value, p;
    std::getline(fields, keyword, ',');
    std::getline(fields, stat, ',');
    std::getline(fields, value, ',');
    std::getline(fields, p, ',');
    ref[keyword + "/" + stat] = {std::stod(value), std::stod(p)};
  }
  return ref;
}

std::string Fixed3(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", x);
  return buffer;
}

const char* const kKeywords[] = {"BIRD", "CAT", "DOG", "FISH"};

TEST(CrosstabPage, TauBByAVariableWithItsHeadingsCellsAndTails) {
  Launch l;
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
  CrosstabPage& page = *form->CrossPage;
  const auto ref = ReadReference();
  ASSERT_EQ(ref.size(), 12u);

  // Opening the page counts and builds the table by the first variable.
  form->Notebook->setCurrentIndex(kCrosstabPage);
  EXPECT_EQ(count->calls, 1);
  EXPECT_TRUE(form->Crosstab.CrosstabReady);
  EXPECT_EQ(page.CrossWith->currentText(), "AGE");
  EXPECT_FALSE(page.StatType->isHidden());
  EXPECT_TRUE(page.OneTail->isHidden());  // no statistic yet
  EXPECT_EQ(l.ui.statusTexts.back(), "");  // the pass ends with an empty status line
  const std::vector<std::vector<std::string>> counts = {
      {"", "20", "30", "40", "50", "60", "70"},
      {"BIRD", "", "  1", "  1", "  2", "", "  3"},
      {"CAT", "  2", "  2", "", "  1", "  1", ""},
      {"DOG", "  1", "", "  3", "", "  2", ""},
      {"FISH", "  1", "", "", "", "  1", "  1"},
  };
  EXPECT_EQ(Grid(*form), counts);

  // "Tau-b": its columns, with the one-tailed P of the stored choice.
  ASSERT_TRUE(page.OneTail->isChecked());
  l.ui.statusTexts.clear();
  page.StatType->setCurrentIndex(5);
  // The status line shows the keyword being computed, then nothing.
  ASSERT_FALSE(l.ui.statusTexts.empty());
  EXPECT_EQ(l.ui.statusTexts.front(), "1");
  EXPECT_EQ(l.ui.statusTexts.back(), "");
  EXPECT_FALSE(page.OneTail->isHidden());
  EXPECT_FALSE(page.RelFreq->isHidden());
  EXPECT_TRUE(form->Crosstab.StatisticsCached);
  auto grid = Grid(*form);
  ASSERT_EQ(grid[0].size(), 9u);
  EXPECT_EQ(grid[0][7], "Tau-b");
  EXPECT_EQ(grid[0][8], "P (1-tail)");
  for (size_t r = 1; r <= 4; ++r) {
    const Reference& tau = ref.at(grid[r][0] + "/tau-b");
    SCOPED_TRACE(grid[r][0]);
    EXPECT_EQ(std::vector<std::string>(grid[r].begin(), grid[r].begin() + 7), counts[r]);
    EXPECT_EQ(grid[r][7], Fixed3(tau.value));
    EXPECT_EQ(grid[r][8], Fixed3(tau.p / 2));
  }
  // Sorted by the statistic: the rows follow tau-b (-0.348, -0.174, 0.065,
  // 0.462), then by frequency again (7, 6, 6, 3).
  page.SortTableList->setCurrentIndex(4);
  EXPECT_EQ(page.SortTableList->currentText(), "Statistic");
  std::vector<std::string> byStat;
  for (auto& row : Grid(*form)) byStat.push_back(row[0]);
  EXPECT_EQ(byStat, (std::vector<std::string>{"", "CAT", "DOG", "FISH", "BIRD"}));
  EXPECT_EQ(Grid(*form)[1][7], Fixed3(ref.at("CAT/tau-b").value));
  page.SortTableList->setCurrentIndex(1);
  std::vector<std::string> byFreq;
  for (auto& row : Grid(*form)) byFreq.push_back(row[0]);
  EXPECT_EQ(byFreq, (std::vector<std::string>{"", "BIRD", "CAT", "DOG", "FISH"}));

  // Each statistic under both tails: only the ordinal and correlation P
  // values change, and they halve.
  struct Stat {
    int item;
    const char* name;
    const char* heading;
    bool halves;
  };
  for (const Stat& s : {Stat{5, "tau-b", "Tau-b", true}, Stat{12, "r", "r", true}, Stat{1, "chi2", "Chi2", false}}) {
    SCOPED_TRACE(s.name);
    page.StatType->setCurrentIndex(s.item);
    page.TwoTails->click();
    const auto two = Grid(*form);
    page.OneTail->click();
    const auto one = Grid(*form);
    EXPECT_EQ(two[0][7], s.heading);
    EXPECT_EQ(two[0][8], "P (2-tails)");
    EXPECT_EQ(one[0][8], s.halves ? "P (1-tail)" : "P (2-tails)");
    for (const char* keyword : kKeywords) {
      const Reference& r = ref.at(std::string(keyword) + "/" + s.name);
      const auto rowTwo = Row(*form, keyword);
      std::vector<std::string> rowOne;
      for (auto& row : one)
        if (row[0] == keyword) rowOne = row;
      std::vector<std::string> rowTwoShown;
      for (auto& row : two)
        if (row[0] == keyword) rowTwoShown = row;
      EXPECT_EQ(rowTwoShown[7], Fixed3(r.value)) << keyword;
      EXPECT_EQ(rowTwoShown[8], Fixed3(r.p)) << keyword;
      EXPECT_EQ(rowOne[7], rowTwoShown[7]) << keyword;
      EXPECT_EQ(rowOne[8], Fixed3(s.halves ? r.p / 2 : r.p)) << keyword;
    }
  }

  // A new count makes the table stale and the statistic "None".
  SetRecountNeeded(form->Session().State);
  ASSERT_TRUE(form->Recount->isEnabled());
  form->Recount->click();
  EXPECT_EQ(count->calls, 2);
  EXPECT_EQ(page.StatType->currentIndex(), 0);
  EXPECT_TRUE(form->Crosstab.CrosstabReady);
  EXPECT_FALSE(form->Crosstab.StatisticsCached);
  EXPECT_EQ(Grid(*form)[0].size(), 7u);  // no statistic columns
  EXPECT_EQ(page.SortTableList->count(), 4);
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

TEST(CrosstabPage, ChoicesShowTheirBoxesAndRebuild) {
  Launch l;
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
  CrosstabPage& page = *form->CrossPage;
  form->Notebook->setCurrentIndex(kCrosstabPage);

  // "<cases number>": one column per case, no statistic box, the buttons
  // of the later windows disabled.
  page.CrossWith->setCurrentIndex(1);
  EXPECT_TRUE(page.StatType->isHidden());
  for (QWidget* b : {static_cast<QWidget*>(page.ChartRow), static_cast<QWidget*>(page.PCOChart),
                     static_cast<QWidget*>(page.HeatBtn), static_cast<QWidget*>(page.ClassificationBtn)})
    EXPECT_FALSE(b->isEnabled());
  ASSERT_EQ(page.CrossGrid->actions().size(), 8);  // the popup's commands, not there yet
  for (QAction* a : page.CrossGrid->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  auto grid = Grid(*form);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(Row(*form, "DOG"), (std::vector<std::string>{"DOG", "  1", "", "  1", "", "  2", "", "", "  2", "", ""}));

  // "<other keywords>": co-occurrence, the diagonal the sum of squared
  // frequencies per case.
  page.CrossWith->setCurrentIndex(0);
  EXPECT_EQ(Row(*form, "BIRD"), (std::vector<std::string>{"BIRD", " 11", "  4", "  2", "  2"}));

  // Case occurrence by the variable: the display box offers the percents
  // of cases, the row percent divides by the row's cases.
  page.CrossWith->setCurrentIndex(2);
  page.Lexitune->setCurrentIndex(1);
  ASSERT_EQ(page.DisplayStat->count(), 6);
  EXPECT_EQ(page.DisplayStat->itemText(4), "Percent of cases");
  EXPECT_EQ(page.DisplayStat->itemText(5), "Category percent");
  EXPECT_EQ(Row(*form, "BIRD"), (std::vector<std::string>{"BIRD", "", "  1", "  1", "  1", "", "  2"}));
  page.DisplayStat->setCurrentIndex(1);
  EXPECT_EQ(Row(*form, "BIRD"), (std::vector<std::string>{"BIRD", "", "20.0%", "20.0%", "20.0%", "", "40.0%"}));
  page.DisplayStat->setCurrentIndex(5);  // category percent: of the group's 2 cases (30: 1 case)
  EXPECT_EQ(Row(*form, "BIRD"), (std::vector<std::string>{"BIRD", "", "100.0%", "50.0%", "100.0%", "", "100.0%"}));
  // Back to keyword frequency: five items, "Count" again.
  page.Lexitune->setCurrentIndex(0);
  EXPECT_EQ(page.DisplayStat->count(), 5);
  EXPECT_EQ(page.DisplayStat->currentIndex(), 0);
  EXPECT_EQ(page.DisplayStat->itemText(4), "Percent of total words");
  EXPECT_EQ(Row(*form, "BIRD"), (std::vector<std::string>{"BIRD", "", "  1", "  1", "  2", "", "  3"}));

  // The statistic's sort items come and go with the statistic.
  EXPECT_EQ(page.SortTableList->count(), 4);
  page.StatType->setCurrentIndex(3);  // Student's F: the frequency kind, no tails
  EXPECT_FALSE(page.RelFreq->isHidden());
  EXPECT_TRUE(page.OneTail->isHidden());
  EXPECT_EQ(page.SortTableList->count(), 6);
  EXPECT_EQ(Grid(*form)[0][7], "F");
  // Absolute frequencies recompute the statistic.
  const std::string relative = Row(*form, "BIRD")[7];
  page.AbsFreq->click();
  EXPECT_TRUE(form->Crosstab.StatisticsCached);
  EXPECT_NE(Row(*form, "BIRD")[7], relative);
  page.StatType->setCurrentIndex(0);
  EXPECT_EQ(page.SortTableList->count(), 4);

  // A heading click sorts the rows by that column and greys the sort box;
  // the next choice goes back to the sort box's order.
  form->CrossGridClickSort(6);  // 70: BIRD 3, FISH 1, others empty
  std::vector<std::string> keywords;
  for (auto& row : Grid(*form)) keywords.push_back(row[0]);
  EXPECT_EQ(keywords[1], "FISH");
  EXPECT_EQ(keywords[2], "BIRD");
  EXPECT_EQ(page.CrossGrid->currentIndex().row(), 0);
  page.StatType->setCurrentIndex(5);
  keywords.clear();
  for (auto& row : Grid(*form)) keywords.push_back(row[0]);
  EXPECT_EQ(keywords, (std::vector<std::string>{"", "BIRD", "CAT", "DOG", "FISH"}));

  // Opening the page again sorts by keyword: a table in another order is
  // built anew in that order.
  page.SortTableList->setCurrentIndex(4);  // the statistic: CAT, DOG, FISH, BIRD
  EXPECT_EQ(Grid(*form)[1][0], "CAT");
  form->Notebook->setCurrentIndex(kDictionariesPage);
  form->Notebook->setCurrentIndex(kCrosstabPage);
  EXPECT_EQ(page.SortTableList->currentText(), "Keyword");
  EXPECT_EQ(Grid(*form)[1][0], "BIRD");
  EXPECT_EQ(Grid(*form)[0][7], "Tau-b");
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

TEST(CrosstabPage, TheTextVariablesShowTheAgreementBoxInsteadOfTheStatistic) {
  Launch l;
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "NAME", "/", "AGE"}, count);
  CrosstabPage& page = *form->CrossPage;
  form->Notebook->setCurrentIndex(kCrosstabPage);
  ASSERT_EQ(page.CrossWith->count(), 4);
  EXPECT_EQ(page.CrossWith->itemText(3), "<variables>");
  page.CrossWith->setCurrentIndex(3);
  EXPECT_TRUE(page.StatType->isHidden());
  EXPECT_FALSE(page.AgreeType->isHidden());
  EXPECT_FALSE(page.AgreeLabel->isHidden());
  EXPECT_TRUE(page.AgreeType->isEnabled());
  // One column per text variable, headed by its name (NAME holds "X").
  EXPECT_EQ(Grid(*form)[0], (std::vector<std::string>{"", "TEXT", "NAME"}));
  EXPECT_EQ(Row(*form, "X"), (std::vector<std::string>{"X", "", " 10"}));
  EXPECT_EQ(Row(*form, "DOG"), (std::vector<std::string>{"DOG", "  6", ""}));
  page.CrossWith->setCurrentIndex(2);
  EXPECT_FALSE(page.StatType->isHidden());
  EXPECT_TRUE(page.AgreeType->isHidden());
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

// Two text variables (two coders of the same cases), as in the reference
// script (tools/make_agreement_reference.py, WINDOW).
const std::pair<const char*, const char*> kCoded[] = {
    {"note cat dog", "note cat"},   {"note cat cat", "note cat dog"}, {"note dog bird", "note dog bird"},
    {"note bird", "note bird"},     {"note cat bird", "note bird"},   {"note dog", "note dog cat"},
    {"note fish", "note fish"},     {"note cat dog", "note dog"},     {"note bird bird", "note bird"},
    {"note dog", "note fish"},
};

// keyword + "/" + statistic -> the cell text sklearn's value gives.
std::map<std::string, std::string> ReadAgreementTexts() {
  std::map<std::string, std::string> out;
  std::ifstream in(test::Fixture("agreement/window.csv"));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t a = line.find(','), b = line.find(',', a + 1);
    out[line.substr(0, a) + "/" + line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
  }
  return out;
}

TEST(CrosstabPage, AgreementOfTheTextVariables) {
  Launch l;
  {
    auto t = DbfTable::Create(l.data, {{"TEXT", 'M', 10, 0}, {"CODE", 'M', 10, 0}, {"AGE", 'N', 3, 0}});
    int age = 20;
    for (const auto& [text, code] : kCoded) {
      t->Append();
      t->SetMemo(0, text);
      t->SetMemo(1, code);
      t->SetNumber(2, age++);
      t->Post();
    }
    t->Close();
  }
  const auto expected = ReadAgreementTexts();
  ASSERT_EQ(expected.size(), 10u);
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "CODE", "/", "AGE"}, count);
  CrosstabPage& page = *form->CrossPage;
  form->Notebook->setCurrentIndex(kCrosstabPage);
  page.CrossWith->setCurrentIndex(3);  // "<variables>"
  ASSERT_FALSE(page.AgreeType->isHidden());

  // "Cohen's Kappa": a last column headed "Kappa", sklearn's kappa in it.
  page.AgreeType->setCurrentIndex(2);
  auto grid = Grid(*form);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"", "TEXT", "CODE", "Kappa"}));
  ASSERT_EQ(grid.size(), 6u);
  for (size_t r = 1; r < grid.size(); ++r) EXPECT_EQ(grid[r][3], expected.at(grid[r][0] + "/kappa")) << grid[r][0];
  EXPECT_EQ(Row(*form, "NOTE")[3], "");  // in every text once: no kappa

  // Sorted by "Statistic": the missing kappa first (as -99), then ascending.
  ASSERT_EQ(page.SortTableList->count(), 5);
  EXPECT_EQ(page.SortTableList->itemText(4), "Statistic");
  page.SortTableList->setCurrentIndex(4);
  grid = Grid(*form);
  EXPECT_EQ(grid[1][0], "NOTE");
  for (size_t r = 3; r < grid.size(); ++r) EXPECT_LE(std::stod(grid[r - 1][3]), std::stod(grid[r][3])) << r;

  // "Pct Agreement" recomputes, and the rows follow the new statistic.
  page.AgreeType->setCurrentIndex(1);
  grid = Grid(*form);
  EXPECT_EQ(grid[0].back(), "% Agree");
  for (size_t r = 1; r < grid.size(); ++r) EXPECT_EQ(grid[r][3], expected.at(grid[r][0] + "/pct")) << grid[r][0];
  for (size_t r = 2; r < grid.size(); ++r)
    EXPECT_LE(std::stod(grid[r - 1][3]), std::stod(grid[r][3])) << r;  // "%" ends the number
  EXPECT_EQ(grid.back()[0], "NOTE");  // 100 %
  EXPECT_TRUE(form->Crosstab.CrosstabReady);

  // At the window's smallest width every box shows its whole text and
  // every control of the panel lies inside it.
  form->resize(form->minimumSize());
  QCoreApplication::processEvents();
  QWidget* panel = page.OptionPanel;
  for (QComboBox* box : panel->findChildren<QComboBox*>()) {
    if (!box->isVisible()) continue;
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
  }
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() != panel) continue;
    EXPECT_TRUE(panel->rect().contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
  }
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / "main_page_3_crosstab_agreement.png";
  ASSERT_TRUE(form->grab().save(QString::fromStdString(file.string())));
  EXPECT_GT(fs::file_size(file), 1000u);
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

TEST(CrosstabPage, EndingsAndRecountDuringAPassWaitForIt) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "Close");
    Launch l;
    auto count = std::make_shared<RealCount>();
    auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
    form->Notebook->setCurrentIndex(kCrosstabPage);
    bool fired = false;
    l.ui.hook = [&] {
      if (fired || !form->Crosstab.CrosstabBusy) return;
      fired = true;
      form->Recount->setEnabled(true);
      form->Recount->click();  // no count under the pass
      if (cancel) {
        form->BitBtn2->click();
        form->BitBtn3->click();  // Cancel wins
      } else {
        form->close();
      }
      EXPECT_TRUE(l.ui.StopRequested());
      EXPECT_FALSE(form->Finished());
    };
    form->CrossPage->StatType->setCurrentIndex(5);  // the statistics pass lets events run per keyword
    EXPECT_TRUE(fired);
    EXPECT_EQ(count->calls, 1);
    EXPECT_FALSE(form->Finished());
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->Finished());
    // The close box saves the options, Cancel saves nothing.
    EXPECT_EQ(test::ReadBytes(l.dirs.root() / "data/NOTES.OPT") == "[Lexitune]\r\nMinFreq2=1\r\n", cancel);
  }
}

// Stop pressed during a build, then during a statistics pass: the grid
// shows what was tabulated, the table is not ready (no crosstab to offer at
// Close), and opening the page again builds the whole table.
TEST(CrosstabPage, AStoppedPassLeavesTheTableNotReady) {
  Launch l("", 20);
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
  CrosstabPage& page = *form->CrossPage;
  // Stop at the first progress step of the next pass over the table.
  bool armed = true;
  l.ui.hook = [&] {
    if (armed && form->Crosstab.CrosstabBusy) {
      armed = false;
      l.ui.SetStopRequested(true);
    }
  };
  form->Notebook->setCurrentIndex(kCrosstabPage);
  EXPECT_FALSE(armed);
  EXPECT_FALSE(form->Crosstab.CrosstabReady);
  EXPECT_FALSE(form->Crosstab.StatisticsCached);
  const auto partial = Grid(*form);
  ASSERT_EQ(partial.size(), 5u);
  EXPECT_EQ(partial[0], (std::vector<std::string>{"", "20", "30", "40", "50", "60", "70"}));

  // The next opening builds it whole: 20 times the ten cases' counts.
  form->Notebook->setCurrentIndex(0);
  form->Notebook->setCurrentIndex(kCrosstabPage);
  EXPECT_TRUE(form->Crosstab.CrosstabReady);
  const auto whole = Grid(*form);
  EXPECT_EQ(whole[1], (std::vector<std::string>{"BIRD", "", " 20", " 20", " 40", "", " 60"}));
  EXPECT_NE(partial, whole);
  int shownPartially = 0;  // cells already tabulated when Stop came
  for (size_t r = 1; r < partial.size(); ++r)
    for (size_t c = 1; c < partial[r].size(); ++c) shownPartially += !partial[r][c].empty();
  EXPECT_GT(shownPartially, 0);

  // Stop in the statistics pass: the counts stay, the statistic is not kept.
  armed = true;
  page.StatType->setCurrentIndex(5);
  EXPECT_FALSE(armed);
  EXPECT_FALSE(form->Crosstab.CrosstabReady);
  EXPECT_FALSE(form->Crosstab.StatisticsCached);
  const auto afterStop = Grid(*form);
  EXPECT_EQ(afterStop[1][3], " 20");

  // Close offers no crosstab for the report.
  l.ui.Queue(std::vector<bool>{false, false, false, false, false});
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(form->Finished());
  EXPECT_NE(l.ui.shown.back().find("[ -Current crosstabulation matrix: "), std::string::npos) << l.ui.shown.back();
}

TEST(CrosstabPage, MemoryAndDiskGiveTheSameTables) {
  std::vector<std::vector<std::vector<std::string>>> tables[2];
  for (bool disk : {false, true}) {
    Launch l(disk ? "Use Disk=1\r\n" : "");
    auto count = std::make_shared<RealCount>();
    auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
    ASSERT_EQ(form->Session().Options.WorkOnDisk, disk);
    form->Notebook->setCurrentIndex(kCrosstabPage);
    ASSERT_NE(l.dm.Table2, nullptr);
    EXPECT_EQ(l.dm.Table2->OnDisk(), disk);
    CrosstabPage& page = *form->CrossPage;
    for (int with : {0, 1, 2})
      for (int kind : {0, 1}) {
        page.CrossWith->setCurrentIndex(with);
        page.Lexitune->setCurrentIndex(kind);
        if (with == 2)
          for (int stat : {1, 3, 5, 10, 11}) {
            page.StatType->setCurrentIndex(stat);
            tables[disk].push_back(Grid(*form));
          }
        page.DisplayStat->setCurrentIndex(2);
        tables[disk].push_back(Grid(*form));
        page.DisplayStat->setCurrentIndex(0);
        tables[disk].push_back(Grid(*form));
      }
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
  }
  ASSERT_EQ(tables[0].size(), 22u);
  EXPECT_EQ(tables[0], tables[1]);
}

TEST(CrosstabPage, TheReportAppendsTheCrosstabWhenChosen) {
  Launch l;
  auto count = std::make_shared<RealCount>();
  auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"}, count);
  form->Notebook->setCurrentIndex(kCrosstabPage);
  form->CrossPage->DisplayStat->setCurrentIndex(2);
  l.ui.Queue(std::vector<bool>{false, false, true, false, false});
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(form->Finished());
  EXPECT_NE(l.ui.shown.back().find(
                "[ Current crosstabulation matrix: <Keyword frequency by AGE sorted by Keyword (Column percent)>]"),
            std::string::npos)
      << l.ui.shown.back();
  const std::string report = test::ReadBytes(l.dirs.folders.programFolder / "LEXITUNE.OUT");
  EXPECT_NE(report.find("\r\n Keyword frequency by AGE sorted by Keyword (Column percent)\r\n"), std::string::npos);
  // BIRD: 1 of 3 keyword words at 30, 1 of 4 at 40, 2 of 3 at 50, 3 of 4 at 70.
  const std::string blank(10, ' ');
  const std::string bird =
      std::string(11, ' ') + "BIRD" + blank + "  33.3%   " + "  25.0%   " + "  66.7%   " + blank + "  75.0%   ";
  EXPECT_NE(report.find(bird + "\r\n"), std::string::npos) << report;
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(CrosstabPage, ScreenshotWithAFilledTable) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path program = LEXI_PROGRAM_DIR;
  fs::create_directories(dirs.root() / "data");
  for (const char* f : {"FORTUNES.DBF", "FORTUNES.FPT", "FORTUNES.OPT", "FORTUNES.STR", "FORTUNES.VLB"})
    if (fs::exists(program / "Samples" / f)) fs::copy_file(program / "Samples" / f, dirs.root() / "data" / f);
  ASSERT_TRUE(fs::exists(dirs.root() / "data/FORTUNES.DBF"));
  RunFolders folders = dirs.folders;
  folders.programFolder = program;
  TForm1 form({(dirs.root() / "data/FORTUNES.DBF").string(), "TEXT", "/", "SOURCE"}, folders, ui, dm);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
  auto count = std::make_shared<RealCount>();
  form.SetWordCounter([count](MainSession& s) { return (*count)(s); });
  form.Notebook->setCurrentIndex(kCrosstabPage);
  form.resize(1000, 640);  // wide enough for the statistic's columns
  form.CrossPage->SortTableList->setCurrentIndex(1);  // the frequent keywords first
  form.CrossPage->StatType->setCurrentIndex(1);
  ASSERT_GT(form.CrossPage->CrossGrid->model()->rowCount(), 1);
  EXPECT_EQ(Grid(form)[0].back(), "P (2-tails)");
  QCoreApplication::processEvents();
  const fs::path shots = program.parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / "main_page_3_crosstab.png";
  ASSERT_TRUE(form.grab().save(QString::fromStdString(file.string())));
  EXPECT_GT(fs::file_size(file), 1000u);
}

}  // namespace crosstab_page_test
}  // namespace lexi
