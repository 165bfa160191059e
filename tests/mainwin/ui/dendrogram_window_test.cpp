// The dendrogram window opened by the frequency page's tree button: its
// Options page, the recount and clustering of a page change, the drawn
// tree's order and colours, the selection of a cluster, the clusters saved
// as a dictionary, the limits on what can be clustered and Close during a
// run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/QtText.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainPages.h"
#include "engine/NumberFormat.h"
#include "mainwin/ui/MainWindow.h"
#include "maps/DendrogramLayout.h"
#include "maps/ui/CaseListWindow.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ExTrackBar.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/SmallDataFile.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace dendrogram_window_test {

namespace fs = std::filesystem;

// Cases holding the words (Jaccard over cases): alpha and beta always
// together (1), gamma and delta 2 of 4 (0.5), delta and epsilon 1 of 3,
// alpha or beta with gamma 1 of 5, the rest 0. Group averages then join
// alpha-beta, delta-gamma, (delta gamma)-epsilon, and the two, so the
// leaves read alpha beta delta gamma epsilon, and the default cut is one
// cluster.
const char* const kTexts[] = {"alpha beta", "alpha beta", "alpha beta gamma", "gamma delta", "gamma delta",
                              "delta epsilon"};

struct Launch : test::SmallDataFile {
  explicit Launch(const std::string& extraOptions = "")
      : SmallDataFile(
            "TREE.DBF", {{"TEXT", 'C', 40, 0}, {"LABEL", 'C', 10, 0}}, 6,
            [](DbfTable& t, int i) {
              t.SetString(0, kTexts[i]);
              t.SetString(1, "doc" + std::to_string(i + 1));
            },
            "[Lexitune]\r\nMinFreq2=1\r\nProbabilistic=0\r\n" + extraOptions) {}
};

std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow({l.data.string(), "TEXT"}, l.dirs.folders, l.ui, l.dm, 900, 600);
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  return form;
}

std::string Upper(const std::string& s) { return cp1252::ToUpper(s); }

std::vector<std::string> LeafNames(const TDendrogram& w) {
  std::vector<std::string> names;
  for (const DendrogramLabel& label : w.Layout()->labels) names.push_back(Upper(label.text));
  return names;
}

// Opens the window and shows the dendrogram page.
TDendrogram& OpenTree(TForm1& form) {
  EXPECT_TRUE(form.FreqPage->TreeButton->isEnabled());
  form.FreqPage->TreeButton->click();
  TDendrogram& w = *form.Dendrogram;
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kOptionsPage);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  return w;
}

void Screenshot(QWidget& w, const std::string& name) {
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

TEST(DendrogramWindow, TreeButtonShowsTheOptionsPageWithTheStoredOptions) {
  Launch l("Occurrence=3\r\nDendrogram Coefficient=1\r\nClustering order=1\r\nReduced clusters=1\r\n"
           "Vertical lines=7\r\nCase Desc=NOSUCH\r\n");
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Dendrogram & Concept maps");
  EXPECT_EQ(w.minimumSize(), QSize(560, 400));
  form->FreqPage->TreeButton->click();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), 0);
  const std::vector<std::string> tabs = {"Options", "&Dendrogram", "&2D Map", "&3D Map", "Proximity", "Statistics"};
  ASSERT_EQ(w.OvcNotebook1->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.OvcNotebook1->tabText(i).toStdString(), tabs[static_cast<size_t>(i)]);
  EXPECT_TRUE(w.OvcNotebook1->isTabEnabled(TDendrogram::k2DMapPage));
  EXPECT_TRUE(w.OvcNotebook1->isTabEnabled(TDendrogram::k3DMapPage));
  EXPECT_TRUE(w.ClusterWord->isChecked());
  EXPECT_EQ(w.OccIndicator->currentText(), "Same sentence");
  EXPECT_TRUE(w.WindowWord->isHidden());
  EXPECT_EQ(w.Coefficient->currentText(), "Sorensen's coefficient (occurrence)");
  EXPECT_FALSE(w.isProbabilistic->isHidden());
  EXPECT_FALSE(w.isProbabilistic->isChecked());
  EXPECT_EQ(w.ClusterOrder->currentIndex(), 1);
  EXPECT_TRUE(w.Reduce->isChecked());
  EXPECT_EQ(w.Leaves->currentText(), "Agglomeration Order");
  // The case label list: "<none>" and the fields, the unknown stored name
  // giving "<none>".
  ASSERT_EQ(w.VarList->count(), 3);
  EXPECT_EQ(w.VarList->itemText(2), "LABEL");
  EXPECT_EQ(w.VarList->currentText(), "<none>");
  Screenshot(w, "dendrogram_options_page.png");

  // "Disable crosstab and cluster (faster)" switches the tree button off.
  ASSERT_TRUE(form->FreqPage->TreeButton->isEnabled());
  form->OptPage->CrossInfo->setChecked(true);
  EXPECT_FALSE(form->FreqPage->TreeButton->isEnabled());
  form->OptPage->CrossInfo->setChecked(false);
  EXPECT_TRUE(form->FreqPage->TreeButton->isEnabled());
}

TEST(DendrogramWindow, WindowOfWordsRecountsOnceThenClustersWithoutTheRecountButton) {
  Launch l;
  auto form = Start(l);
  const int counts = form->Flow().CountsRun();
  ASSERT_GE(counts, 1);
  ASSERT_FALSE(form->Recount->isEnabled());
  form->FreqPage->TreeButton->click();
  TDendrogram& w = *form->Dendrogram;
  w.OccIndicator->setCurrentIndex(5);
  EXPECT_FALSE(w.WindowWord->isHidden());
  EXPECT_EQ(form->Session().Options.OccIndicator, 5);
  EXPECT_TRUE(form->Session().State.RecountNeeded);
  EXPECT_FALSE(form->Recount->isEnabled());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(form->Flow().CountsRun(), counts + 1);
  EXPECT_EQ(w.RunsStarted(), 1);
  EXPECT_TRUE(form->Session().State.ClusteringDone);
  EXPECT_FALSE(form->Recount->isEnabled());
  ASSERT_NE(w.Layout(), nullptr);
  // Coming back needs neither.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(form->Flow().CountsRun(), counts + 1);
  EXPECT_EQ(w.RunsStarted(), 1);
  // A new number of words clusters again, without a count.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
  w.WindowWord->setValue(9);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(form->Flow().CountsRun(), counts + 1);
  EXPECT_EQ(w.RunsStarted(), 2);
  // A count of the main window makes the clustering stale.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
  form->Flow().RecountClicked(kFrequenciesPage);
  EXPECT_EQ(form->Flow().CountsRun(), counts + 2);
  EXPECT_FALSE(form->Session().State.ClusteringDone);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(w.RunsStarted(), 3);
}

TEST(DendrogramWindow, LeafOrderColoursSelectionAndSavedDictionary) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = OpenTree(*form);
  ASSERT_NE(w.Layout(), nullptr);
  const std::vector<std::string> leaves = {"ALPHA", "BETA", "DELTA", "GAMMA", "EPSILON"};
  EXPECT_EQ(LeafNames(w), leaves);
  // The default cut is one cluster: every leaf red.
  EXPECT_EQ(w.NbCluster3->value(), 1);
  EXPECT_EQ(w.NbCluster3->maximum(), 5);
  for (const DendrogramLabel& label : w.Layout()->labels) EXPECT_EQ(label.color, (Rgb{255, 0, 0})) << label.text;
  EXPECT_EQ(w.TrackBar->value(), 4);  // maximum - k

  // k = n: each leaf its own colour, along the leaf order.
  w.NbCluster3->setValue(5);
  EXPECT_EQ(form->Session().State.ClusterCount, 5);
  EXPECT_EQ(w.TrackBar->value(), 0);
  const Rgb palette[5] = {{255, 0, 0}, {0, 0, 255}, {0, 128, 0}, {255, 0, 255}, {0, 255, 0}};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(w.Layout()->labels[i].color, palette[i]) << i;

  // Two clusters by the track bar; a click on gamma's label selects its
  // cluster, drawn bold and black.
  w.TrackBar->setValue(3);
  ASSERT_EQ(w.NbCluster3->value(), 2);
  EXPECT_FALSE(w.SearchBtn->isEnabled());
  w.TreeMouseDown(4 * w.Layout()->lineHeight);
  EXPECT_EQ(Upper(w.SearchWords()), ";DELTA;GAMMA;EPSILON;");
  EXPECT_TRUE(w.SearchBtn->isEnabled());
  for (const DendrogramLabel& label : w.Layout()->labels) {
    const bool selected = Upper(label.text) != "ALPHA" && Upper(label.text) != "BETA";
    EXPECT_EQ(label.bold, selected) << label.text;
    if (selected) {
      EXPECT_EQ(label.color, (Rgb{0, 0, 0})) << label.text;
    }
  }
  EXPECT_EQ(w.Layout()->title->text, "AGGLOMERATION ORDER: Jaccard's coefficient (occurrence)");
  Screenshot(w, "dendrogram_small_tree.png");

  // Saved as a dictionary: the clusters in their items' order.
  const fs::path file = l.dirs.root() / "clusters.CAT";
  l.ui.Queue(file);
  w.BitBtn6Click();
  EXPECT_EQ(l.ui.lastSaveChoice.caption, "Save cluster as dictionary");
  EXPECT_EQ(l.ui.lastSaveChoice.filter, "Category files|*.CAT");
  EXPECT_EQ(l.ui.lastSaveChoice.defaultExtension, "CAT");
  const std::string text = Upper(ReadFileBytes(file));
  EXPECT_EQ(text, "CLUSTER1\r\n\tALPHA (1)\r\n\tBETA (1)\r\nCLUSTER2\r\n\tDELTA (1)\r\n\tEPSILON (1)\r\n\tGAMMA (1)\r\n");

  // A file that cannot be written is named in the message.
  l.ui.Queue(l.dirs.root() / "nowhere" / "x.CAT");
  w.BitBtn6Click();
  EXPECT_TRUE(l.ui.Saw("x.CAT"));
}

TEST(DendrogramWindow, CountLimitsChooseOrRefuseTheItems) {
  Launch l;
  auto form = Start(l);
  RunState& s = form->Session().State;
  TDendrogram& w = *form->Dendrogram;
  const int64_t cases = s.ValidCaseCount;

  // 5,001 keywords: only the cases.
  for (int i = 0; i < 5001; ++i) s.KeywordFreqList.Add("w" + std::to_string(i));
  form->TreeButtonClick();
  EXPECT_FALSE(w.ClusterWord->isEnabled());
  EXPECT_TRUE(w.ClusterRecords->isEnabled());
  EXPECT_TRUE(w.ClusterRecords->isChecked());
  EXPECT_FALSE(form->Session().Options.ClusterWord);
  // The choice that is off says why in its tooltip.
  EXPECT_EQ(FromQString(w.ClusterWord->toolTip()),
            "At most 5,000 keywords can be clustered; the last count has " +
                WithThousands(s.KeywordFreqList.Count()) + " keywords. Reduce them and count again.");
  EXPECT_TRUE(w.ClusterRecords->toolTip().isEmpty());

  // And one valid case besides: neither, the message, no run.
  s.ValidCaseCount = 1;
  form->TreeButtonClick();
  EXPECT_FALSE(w.ClusterWord->isEnabled());
  EXPECT_FALSE(w.ClusterRecords->isEnabled());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_TRUE(l.ui.Saw(ClusterRefusalText(s.KeywordFreqList.Count(), 1)));
  EXPECT_TRUE(l.ui.Saw("Clustering needs 2 to 5,000 keywords or 2 to 5,000 cases"));
  EXPECT_EQ(w.RunsStarted(), 0);
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kOptionsPage);

  // One valid case with few keywords: only the keywords.
  s.KeywordFreqList.Clear();
  for (const char* k : {"alpha", "beta"}) s.KeywordFreqList.Add(k);
  form->TreeButtonClick();
  EXPECT_TRUE(w.ClusterWord->isEnabled());
  EXPECT_FALSE(w.ClusterRecords->isEnabled());
  EXPECT_TRUE(w.ClusterWord->isChecked());
  EXPECT_TRUE(w.ClusterWord->toolTip().isEmpty());
  EXPECT_EQ(FromQString(w.ClusterRecords->toolTip()), "Clustering needs at least 2 valid cases; the last count has 1.");
  s.ValidCaseCount = cases;
}

TEST(DendrogramWindow, CloseDuringARunStopsItAndClosesAfterwards) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  bool closed = false;
  bool visibleInRun = false;
  l.ui.onProcessEvents = [&] {
    if (w.Running() && !closed) {
      closed = true;
      w.close();
      visibleInRun = w.isVisible();
    }
  };
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  l.ui.onProcessEvents = nullptr;
  ASSERT_TRUE(closed);
  EXPECT_TRUE(visibleInRun);  // nothing is freed under the run
  EXPECT_EQ(w.RunsStarted(), 1);
  EXPECT_EQ(w.LastOutcome(), KeywordClusterResult::Outcome::Stopped);
  EXPECT_EQ(w.Layout(), nullptr);  // nothing drawn from the stopped run
  QApplication::processEvents();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Flags().MatrixRead);
}

// A clustering stopped by Stop leaves no stop flag behind it: the tree
// button's next click opens the window again, and its next run clusters.
TEST(DendrogramWindow, StoppedRunLeavesTheTreeButtonWorking) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  bool stopped = false;
  l.ui.onProcessEvents = [&] {
    if (w.Running() && !stopped) {
      stopped = true;
      form->StopButtonClick();
    }
  };
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  l.ui.onProcessEvents = nullptr;
  ASSERT_TRUE(stopped);
  EXPECT_EQ(w.LastOutcome(), KeywordClusterResult::Outcome::Stopped);
  EXPECT_FALSE(l.ui.StopRequested());
  EXPECT_FALSE(l.ui.Passes().Running());
  w.hide();
  form->TreeButtonClick();
  EXPECT_TRUE(w.isVisible());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(w.LastOutcome(), KeywordClusterResult::Outcome::Completed);
  EXPECT_NE(w.Layout(), nullptr);
}

// Whatever pumps events during a page change finds the options, the tabs
// and the main window's notebook disabled, and no count can start under the
// clustering.
TEST(DendrogramWindow, NothingChangesUnderAPageChange) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  const int counts = form->Flow().CountsRun();
  int pumps = 0, unlocked = 0, clusteringPumps = 0;
  l.ui.onProcessEvents = [&] {
    ++pumps;
    if (!w.Running() || w.OvcNotebook1->isEnabled()) ++unlocked;
    if (form->Flow().Busy()) {
      ++clusteringPumps;
      EXPECT_FALSE(form->Notebook->isEnabled());
      form->Flow().RecountClicked(kFrequenciesPage);
    }
    // A second page change asked for meanwhile starts nothing.
    w.OvcNotebook1PageChanged(TDendrogram::kDendrogramPage);
  };
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  l.ui.onProcessEvents = nullptr;
  EXPECT_GT(clusteringPumps, 0);
  EXPECT_GT(pumps, clusteringPumps);  // the statuses after the run pump too
  EXPECT_EQ(unlocked, 0);
  EXPECT_EQ(form->Flow().CountsRun(), counts);
  EXPECT_EQ(w.RunsStarted(), 1);
  EXPECT_TRUE(w.OvcNotebook1->isEnabled());
  EXPECT_TRUE(form->Notebook->isEnabled());
  ASSERT_NE(w.Layout(), nullptr);
}

TEST(DendrogramWindow, NoRunInsideAPassOfTheMainWindow) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  const int beeps = l.ui.beeps;
  form->PhraseRunBusy = true;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kOptionsPage);
  EXPECT_EQ(w.RunsStarted(), 0);
  EXPECT_EQ(l.ui.beeps, beeps + 1);
  form->PhraseRunBusy = false;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(w.RunsStarted(), 1);
}

// A stored case label missing from the list shows "<none>" and clusters
// the cases under their numbers.
TEST(DendrogramWindow, UnknownStoredCaseLabelClustersWithoutOne) {
  Launch l("ClusterWord=0\r\nCase Desc=NOSUCH\r\n");
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  ASSERT_TRUE(w.ClusterRecords->isChecked());
  EXPECT_EQ(w.VarList->currentText(), "<none>");
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  EXPECT_EQ(w.RunsStarted(), 1);
  ASSERT_NE(w.Layout(), nullptr);
  EXPECT_EQ(w.Layout()->labels.size(), 6u);
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kDendrogramPage);
}

// A cluster of cases searched: "List of cases" lists each case of the
// cluster, in the cluster's order, under its header with its text.
TEST(DendrogramWindow, CaseClusterSearchListsItsCases) {
  Launch l("ClusterWord=0\r\n");
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  ASSERT_TRUE(w.ClusterRecords->isChecked());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  ASSERT_NE(w.Layout(), nullptr);
  w.NbCluster3->setValue(2);
  w.TreeMouseDown(w.Layout()->lineHeight);
  const std::string words = w.SearchWords();
  ASSERT_FALSE(words.empty());
  ASSERT_TRUE(w.SearchBtn->isEnabled());
  // The expected listing from the case names ("#" + record number); TEXT,
  // the last text variable of the command line, starts checked.
  std::string expected;
  size_t cases = 0;
  for (size_t at = words.find('#'); at != std::string::npos; at = words.find('#', at + 1)) {
    const int rec = std::stoi(words.substr(at + 1));
    expected += "[CASE NO: " + std::to_string(rec) + "   TEXT: " + kTexts[rec - 1] + "]\n\n" + kTexts[rec - 1] + "\n\n";
    ++cases;
  }
  ASSERT_GT(cases, 0u);
  const bool shown = test::OnModal<TCaseListDlg>([&] { w.SearchBtn->click(); }, [&](TCaseListDlg& list) {
    EXPECT_EQ(list.windowTitle(), "List of cases");
    EXPECT_EQ(list.CaseNumbers().size(), cases);
    EXPECT_EQ(FromQString(list.RecMemo->toPlainText()), expected);
    list.CloseBtn->click();
  });
  EXPECT_TRUE(shown);
}

TEST(DendrogramWindow, MainWindowClosedDuringARunClosesOnceItReturned) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = *form->Dendrogram;
  form->TreeButtonClick();
  bool asked = false, stillShown = false;
  l.ui.onProcessEvents = [&] {
    if (w.Running() && !asked) {
      asked = true;
      form->close();
      stillShown = form->isVisible() && !form->Finished();
    }
  };
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  l.ui.onProcessEvents = nullptr;
  ASSERT_TRUE(asked);
  EXPECT_TRUE(stillShown);
  QApplication::processEvents();
  EXPECT_TRUE(form->Finished());
}

TEST(DendrogramWindow, SampleDataScreenshots) {
  test::SampleDataWindow<> s;
  s.form->Notebook->setCurrentIndex(kFrequenciesPage);
  ASSERT_TRUE(s.form->FreqPage->TreeButton->isEnabled());
  TDendrogram& w = OpenTree(*s.form);
  ASSERT_NE(w.Layout(), nullptr);
  EXPECT_GT(w.Layout()->labels.size(), 2u);
  Screenshot(w, "dendrogram_sample_data.png");
}

}  // namespace dendrogram_window_test
}  // namespace lexi
