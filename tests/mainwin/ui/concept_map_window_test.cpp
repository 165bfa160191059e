// The scaling maps of the dendrogram window after a keyword run: the
// scaling options, the 2-D and 3-D pages with their runs, RSQ, Stop and
// Close during a run, printing, and the charts' options kept in the global
// settings file.
#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/MainWindow.h"
#include "maps/ConceptChartSettings.h"
#include "maps/ConceptMap.h"
#include "maps/DendrogramLayout.h"
#include "maps/MapCorrelation.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ConceptChartDialog.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "maps/ui/ConceptMapPages.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ExTrackBar.h"
#include "platform/IniFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/SmallDataFile.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace concept_map_window_test {

namespace fs = std::filesystem;

// Six keywords that co-occur unevenly, so the maps have structure.
const std::vector<std::string> kSixWords = {"alpha beta",        "alpha beta",   "alpha beta gamma", "gamma delta",
                                            "gamma delta",       "delta epsilon", "epsilon zeta",    "zeta alpha",
                                            "beta gamma zeta"};
// Three keywords over four cases give a three-item map; the three-item test expects the classical
// and randomized starts to give the same 2-D map here and no 3-D map at all.
const std::vector<std::string> kThreeWords = {"alpha beta", "beta gamma", "alpha gamma gamma", "alpha"};

// A one-column file with one case per text; the options always carry MinFreq2=1 and
// Probabilistic=0, and `extra` is appended inside the same section, so it must be whole
// "key=value\r\n" lines, as "Reduced clusters=1\r\n" is below.
struct Launch : test::SmallDataFile {
  // The row writer puts texts[i] into the 40-character TEXT column of case i, and the case count
  // is the number of texts, so kSixWords makes nine cases.
  explicit Launch(const std::vector<std::string>& texts = kSixWords, const std::string& extra = "")
      : SmallDataFile(
            "MAPS.DBF", {{"TEXT", 'C', 40, 0}}, static_cast<int>(texts.size()),
            [texts](DbfTable& t, int i) { t.SetString(0, texts[static_cast<size_t>(i)]); },
            "[Lexitune]\r\nMinFreq2=1\r\nProbabilistic=0\r\n" + extra) {}
};

// Opens the main window on TEXT at 900 by 600 and turns to the Frequencies page, whose tree button
// every test uses to reach the dendrogram window.
std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow({l.data.string(), "TEXT"}, l.dirs.folders, l.ui, l.dm, 900, 600);
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  return form;
}

// Returns the form's own dendrogram window, so a later tree-button click in the same test acts on
// this same object.
TDendrogram& Open(TForm1& form) {
  form.FreqPage->TreeButton->click();
  TDendrogram& w = *form.Dendrogram;
  EXPECT_TRUE(w.isVisible());
  return w;
}

void Screenshot(QWidget& w, const std::string& name) {
  // The folder is created on each call; whether `save` succeeded is not checked, so a picture that
  // cannot be written fails no test.
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

std::vector<double> Cells(const T2dMatrix& m) {
  // Copies Rows()*Cols() values from Data() in storage order, with the product taken in size_t, so
  // two configurations compare cell by cell with == and a 6-by-2 map gives 12 values.
  return {m.Data(), m.Data() + static_cast<size_t>(m.Rows()) * static_cast<size_t>(m.Cols())};
}

// toStdString gives UTF-8, so a non-ASCII character such as "²" becomes two bytes here; the RSQ
// test relies on this when it looks for "R\xB2".
std::string Info(const TDendrogram& w) { return w.InfoPanel->text().toStdString(); }

TEST(ConceptMapWindow, ScalingOptionsShowTheirDefaultsAndEveryChangeMakesTheMapsStale) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  EXPECT_TRUE(w.OvcNotebook1->isTabEnabled(TDendrogram::k2DMapPage));
  EXPECT_TRUE(w.OvcNotebook1->isTabEnabled(TDendrogram::k3DMapPage));
  // Tolerance runs from 2 to 9 with 6 as default, and 6 reads "0.000001" in the read-only box
  // beside it.
  EXPECT_EQ(m.ToleranceValue->minimum(), 2);
  EXPECT_EQ(m.ToleranceValue->maximum(), 9);
  EXPECT_EQ(m.ToleranceValue->value(), 6);
  EXPECT_EQ(m.ToleranceV->text(), "0.000001");
  EXPECT_TRUE(m.ToleranceV->isReadOnly());
  EXPECT_TRUE(m.Classic->isChecked());
  EXPECT_EQ(m.Classic->text(), "Classical scaling");
  EXPECT_EQ(m.RandomLocation->text(), "Randomized location");
  EXPECT_TRUE(m.RandomSeed->text().isEmpty());
  EXPECT_FALSE(m.RandomSeed->isEnabled());
  EXPECT_FALSE(m.NewRandom2D->isEnabled());
  EXPECT_EQ(m.MaxIterations->maximum(), 10000);
  EXPECT_EQ(m.MaxIterations->singleStep(), 50);
  EXPECT_EQ(m.MaxIterations->value(), 500);
  EXPECT_FALSE(m.Animation->isChecked());
  EXPECT_EQ(m.Animation->text(), "Real time animation");
  // Each value from 2 to 9 updates the text and the session's ToleranceValue at once, with no
  // button to confirm.
  for (int v = 2; v <= 9; ++v) {
    m.ToleranceValue->setValue(v);
    EXPECT_EQ(m.ToleranceV->text().toStdString(), ToleranceText(v));
    EXPECT_EQ(form->Session().Options.ToleranceValue, v);
  }
  // Back to 6, so the "tolerance" change below always flips between 6 and 7.
  m.ToleranceValue->setValue(6);

  // A label for SCOPED_TRACE and the action that changes one option.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The order matters: "seed" needs the seed box enabled, which only "randomized" does, and
  // "history" needs a line that the randomized runs of the next pass have added; "classical" last
  // restores the default checked at the end.
  const Change changes[] = {
      {"tolerance", [&] { m.ToleranceValue->setValue(m.ToleranceValue->value() == 6 ? 7 : 6); }},
      {"randomized", [&] { m.RandomLocation->setChecked(true); }},
      {"seed", [&] { m.RandomSeed->setText(m.RandomSeed->text() + "1"); }},
      {"history", [&] {
         // ASSERT inside the lambda returns from the lambda only; the loop still checks the flags
         // after it.
         ASSERT_GT(m.SeedHistory->count(), 0);
         emit m.SeedHistory->itemDoubleClicked(m.SeedHistory->item(0));
       }},
      {"iterations", [&] { m.MaxIterations->setValue(m.MaxIterations->value() + 50); }},
      {"animation", [&] { m.Animation->setChecked(!m.Animation->isChecked()); }},
      {"classical", [&] { m.Classic->setChecked(true); }},
  };
  // Each pass enters both map pages so both maps are computed, goes back to the options page,
  // applies one change, and expects both maps stale while the read matrix, and so the clustering,
  // stays.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
    w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
    ASSERT_TRUE(w.Flags().Map2DComputed);
    ASSERT_TRUE(w.Flags().Map3DComputed);
    w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
    c.apply();
    EXPECT_FALSE(w.Flags().Map2DComputed);
    EXPECT_FALSE(w.Flags().Map3DComputed);
    EXPECT_TRUE(w.Flags().MatrixRead);  // the clustering stays
  }
  // The options went to the run's options.
  EXPECT_TRUE(form->Session().Options.Classic);
  // 500 plus the one step of 50 from "iterations" gives 550; "animation" flipped the unchecked
  // default to true.
  EXPECT_EQ(form->Session().Options.MaxIterations, 550);
  EXPECT_TRUE(form->Session().Options.Animation);
  // The history's double click gave its seed back to the box.
  EXPECT_EQ(m.RandomSeed->text().toStdString(), SeedOfHistoryLine(m.SeedHistory->item(0)->text().toStdString()));
  // Saved after every change, so the picture shows the options as the loop left them.
  Screenshot(w, "concept_map_options.png");
}

TEST(ConceptMapWindow, TwoDMapShowsEveryItemColouredByItsClusterAndThe3DMapToo) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  ASSERT_TRUE(w.Flags().Map2DComputed);
  // Only the page entered is computed; the 3-D map waits until its own page is shown.
  EXPECT_FALSE(w.Flags().Map3DComputed);
  const int n = w.Reading().MapItemCount;
  ASSERT_EQ(n, 6);
  // rfind with position 0 equal to 0 is a "starts with" test.
  EXPECT_EQ(Info(w).rfind("Stress = ", 0), 0u) << Info(w);
  EXPECT_NE(Info(w).find("Time: "), std::string::npos);
  EXPECT_TRUE(m.Rsq2D->isVisibleTo(m.Page2D));
  EXPECT_EQ(m.Rsq2D->text(), "RSQ");

  // Three clusters through the page's box: each point in its cluster's colour.
  m.NbCluster2D->setValue(3);
  // The 2-D page's cluster box sets the session's cluster count and the dendrogram's own box to
  // the same value.
  EXPECT_EQ(form->Session().State.ClusterCount, 3);
  EXPECT_EQ(w.NbCluster3->value(), 3);
  const auto& points = m.Chart1->Chart().series[0].points;
  ASSERT_EQ(points.size(), static_cast<size_t>(n));
  // Three clusters must yield three distinct point colours, each point matching ClusterColor of
  // its membership.
  std::set<PlatformColor> colours;
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    EXPECT_EQ(points[k].label, w.Reading().Names[k]);
    EXPECT_EQ(points[k].color, ValueOfRgb(ClusterColor(w.Membership()[k]))) << i;
    colours.insert(points[k].color);
  }
  EXPECT_EQ(colours.size(), 3u);
  // The points are the configuration turned by the knob; the axes reach 1.1 R.
  double radius = 0;
  // Turn2D rotates the configuration by the knob's angle and returns through `radius` the extent
  // used for the axes, which run to 1.1 times it.
  const std::vector<MapPoint> turned = Turn2D(m.Configuration(2), m.Knob1->value(), radius);
  EXPECT_DOUBLE_EQ(points[0].x, turned[0].x);
  EXPECT_DOUBLE_EQ(m.Chart1->Chart().bottom.maximum, 1.1 * radius);
  // At 90 the first point's x is the second coordinate of item 1; the matrix indices start at 1.
  m.Knob1->setValue(90);
  EXPECT_DOUBLE_EQ(m.Chart1->Chart().series[0].points[0].x, m.Configuration(2).Get(1, 2));
  Screenshot(w, "concept_map_2d.png");

  // The track bar waits for its release.
  m.TrackBar2D->setSliderDown(true);
  // While the slider is held down its value change is not applied; on release, maximum minus 2
  // left two clusters.
  m.TrackBar2D->setValue(m.TrackBar2D->maximum() - 2);
  EXPECT_EQ(form->Session().State.ClusterCount, 3);
  m.TrackBar2D->setSliderDown(false);
  EXPECT_EQ(form->Session().State.ClusterCount, 2);

  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  ASSERT_TRUE(w.Flags().Map3DComputed);
  EXPECT_EQ(m.Chart2->Chart().series[0].points.size(), static_cast<size_t>(n));
  // The 3-D configuration has three coordinate columns per item.
  EXPECT_EQ(m.Configuration(3).Cols(), 3);
  const std::string text3 = Info(w);
  EXPECT_EQ(text3.rfind("Stress = ", 0), 0u);
  Screenshot(w, "concept_map_3d.png");
  // "Flip axes": the knob shows 181 and the coordinates moved round.
  const T2dMatrix before = m.Configuration(3);
  // The knob is read before the click; applying FlipAxes with that value to a copy must give the
  // same cells the button produced, and the knob then shows 181.
  const int knob = m.Knob2->value();
  m.FlipAxes->click();
  EXPECT_EQ(m.Knob2->value(), 181);
  T2dMatrix expected = before;
  FlipAxes(expected, knob);
  EXPECT_EQ(Cells(m.Configuration(3)), Cells(expected));
  // "Show walls" off gives white, on gives the colour back.
  const PlatformColor face = m.Chart2->Chart().background;
  // Turning walls off sets a white background and hides the walls; turning them on restores the
  // colour saved before.
  m.Walls3D->setChecked(false);
  EXPECT_EQ(m.Chart2->Chart().background, kWhite);
  EXPECT_FALSE(m.Chart2->Chart().walls.visible);
  m.Walls3D->setChecked(true);
  EXPECT_EQ(m.Chart2->Chart().background, face);
  // Coming back shows each page's remembered text, computing nothing.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
  // Leaving and re-entering the 3-D page shows the same stress text, since the map is not computed
  // again.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  EXPECT_EQ(Info(w), text3);
  // An animation tick turns the 3-D chart.
  m.Animate3D->setChecked(true);
  // AnimationTick is called directly, so the test does not wait for a timer.
  const int rotation = m.Chart2->Chart().view.rotation;
  m.AnimationTick();
  EXPECT_NE(m.Chart2->Chart().view.rotation, rotation);
  m.Animate3D->setChecked(false);
}

// "Remove single word clusters": a new cluster number on the 2-D page
// redraws the dendrogram and maps only the items still drawn.
TEST(ConceptMapWindow, ReducedClustersMapOnlyTheItemsStillDrawn) {
  // The extra option checks "Remove single word clusters" in the window at start.
  Launch l(kSixWords, "Reduced clusters=1\r\n");
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  ASSERT_TRUE(w.Reduce->isChecked());
  // The 3-D map is computed first so the test can see the cluster change make it stale.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  ASSERT_TRUE(w.Flags().Map3DComputed);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  ASSERT_EQ(w.Reading().MapItemCount, 6);
  // Five clusters with reduction leave between 2 and 5 drawn items, and only those are mapped
  // again.
  m.NbCluster2D->setValue(5);
  const int kept = w.Reading().MapItemCount;
  EXPECT_LT(kept, 6);
  EXPECT_GE(kept, 2);
  EXPECT_EQ(form->Session().State.ClusterCount, 5);
  EXPECT_TRUE(w.Flags().Map2DComputed);
  EXPECT_FALSE(w.Flags().Map3DComputed);  // computed again once its page is entered
  EXPECT_EQ(m.Configuration(2).Rows(), kept);
  const auto& points = m.Chart1->Chart().series[0].points;
  ASSERT_EQ(points.size(), static_cast<size_t>(kept));
  const std::vector<std::string>& drawn = form->Session().State.DrawnClusterLines;
  // The search starts at the second entry of DrawnClusterLines; each point label must be one of
  // the later entries.
  for (const ChartPoint& p : points)
    EXPECT_NE(std::find(drawn.begin() + 1, drawn.end(), p.label), drawn.end()) << p.label;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  // The 3-D map is computed on entry only when at least four items remain.
  EXPECT_EQ(w.Flags().Map3DComputed, kept >= 4);
}

TEST(ConceptMapWindow, FixedSeedGivesTheSameMapTwiceAndOneHistoryLine) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  // The seed box is enabled only with randomized location.
  m.RandomLocation->setChecked(true);
  EXPECT_TRUE(m.RandomSeed->isEnabled());
  m.RandomSeed->setText("4242");
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  ASSERT_TRUE(w.Flags().Map2DComputed);
  const std::vector<double> first = Cells(m.Configuration(2));
  // Six items with two coordinates each give 12 cells.
  ASSERT_EQ(first.size(), 12u);
  EXPECT_TRUE(m.NewRandom2D->isEnabled());
  // A new run with the same seed 4242 reproduces the map exactly, and the two runs leave a single
  // history line.
  m.NewRandom2D->click();
  EXPECT_EQ(Cells(m.Configuration(2)), first);
  ASSERT_EQ(m.SeedHistory->count(), 1);
  const std::string line = m.SeedHistory->item(0)->text().toStdString();
  EXPECT_EQ(line.rfind("2D - Stress: ", 0), 0u) << line;
  EXPECT_EQ(SeedOfHistoryLine(line), "4242");
  // Another seed, another map and a second line.
  m.RandomSeed->setText("7");
  // The page is entered again before the button, then a different seed gives other cells and a
  // second line.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  m.NewRandom2D->click();
  EXPECT_NE(Cells(m.Configuration(2)), first);
  EXPECT_EQ(m.SeedHistory->count(), 2);
}

TEST(ConceptMapWindow, ThreeItemsUseTheRandomStartAndNoThreeDMap) {
  Launch l(kThreeWords);
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  ASSERT_TRUE(m.Classic->isChecked());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  ASSERT_EQ(w.Reading().MapItemCount, 3);
  ASSERT_TRUE(w.Flags().Map2DComputed);
  const std::vector<double> classical = Cells(m.Configuration(2));
  // The randomized start with the services' seed gives the same map.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kOptionsPage);
  // The randomized start uses the seed supplied by the scripted services, and with three items it
  // must match the classical map.
  m.RandomLocation->setChecked(true);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  EXPECT_EQ(Cells(m.Configuration(2)), classical);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  // Three items give no 3-D map: its series stays empty and its RSQ button is hidden.
  EXPECT_FALSE(w.Flags().Map3DComputed);
  EXPECT_TRUE(m.Chart2->Chart().series[0].points.empty());
  EXPECT_FALSE(m.Rsq3D->isVisibleTo(m.Page3D));
}

TEST(ConceptMapWindow, RsqRaisesTheCorrelationThenMdsRunsTheIterationsAgain) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  // The proximities as a full matrix, the same input the correlation is computed on before and
  // after.
  const T2dMatrix d = w.Reading().Proximity.ToMatrix();
  const int n = d.Rows();
  const double before = MapCorrelation2D(d, m.Configuration(2), n / 2);
  m.Rsq2D->click();
  EXPECT_EQ(m.Rsq2D->text(), "MDS");
  const double after = MapCorrelation2D(d, m.Configuration(2), n / 2);
  // Squares are compared so the sign of the correlation does not matter; 1e-12 absorbs rounding.
  EXPECT_GE(after * after, before * before - 1e-12);
  // Info converts to UTF-8, so the one-byte "\xB2" is not found there, while the remembered text
  // keeps that one byte and starts with it.
  EXPECT_EQ(Info(w).rfind("R\xB2 = ", 0), std::string::npos);  // shown through Qt as Unicode
  EXPECT_EQ(w.InfoPanel->text().left(5), QString::fromUtf8("R² = "));
  EXPECT_EQ(m.RememberedText(2).rfind("R\xB2 = ", 0), 0u);
  EXPECT_TRUE(m.Rsq2D->isVisibleTo(m.Page2D));
  // The button toggles: a second click runs MDS, relabels it "RSQ" and puts back the stress text,
  // which then also shows an R value.
  m.Rsq2D->click();
  EXPECT_EQ(m.Rsq2D->text(), "RSQ");
  EXPECT_EQ(Info(w).rfind("Stress = ", 0), 0u);
  EXPECT_NE(Info(w).find("    R"), std::string::npos);
  EXPECT_EQ(w.InfoPanel->text().toStdString(), Info(w));
}

TEST(ConceptMapWindow, StopKeepsTheLastConfigurationAndCloseDuringARunBeeps) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  m.RandomLocation->setChecked(true);
  // Tolerance 9, 10000 iterations and animation make the run long and pump events at every
  // iteration, so the hook below gets called.
  m.ToleranceValue->setValue(9);
  m.MaxIterations->setValue(10000);
  m.Animation->setChecked(true);  // every iteration shown and pumped
  // A close and an Escape while the iterations run.
  int beeps = l.ui.beeps, pumps = 0;
  bool visibleAfterClose = false;
  // The services' event pump calls this hook; it acts only while a run is busy.
  l.ui.onProcessEvents = [&] {
    if (!m.Busy()) return;
    // At the third pump the close is refused (window still visible, one beep), then Escape stops
    // the run.
    if (++pumps == 3) {
      w.close();
      visibleAfterClose = w.isVisible();
      QApplication::setActiveWindow(&w);
      QTest::keyClick(&w, Qt::Key_Escape);
    }
  };
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  l.ui.onProcessEvents = nullptr;
  // At least three pumps reach the hook, and fewer than ten show the run ended soon after the
  // Escape.
  EXPECT_GE(pumps, 3);
  EXPECT_LT(pumps, 10);  // stopped after the current step
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_EQ(l.ui.beeps, beeps + 1);
  // Pending events are handled, and the refused close still has not hidden the window.
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(m.Busy());
  ASSERT_TRUE(w.Flags().Map2DComputed);
  // The map shown is the configuration the run stopped with.
  double radius = 0;
  // The chart must show the configuration the stopped run kept, turned by the current knob.
  const std::vector<MapPoint> shown = Turn2D(m.Configuration(2), m.Knob1->value(), radius);
  ASSERT_EQ(m.Chart1->Chart().series[0].points.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_DOUBLE_EQ(m.Chart1->Chart().series[0].points[i].x, shown[i].x);
  EXPECT_EQ(Info(w).rfind("Stress = ", 0), 0u);
  // With nothing running, the window closes.
  w.close();
  // With no run busy, close hides the window.
  EXPECT_FALSE(w.isVisible());
}

// Seventy keywords: the RSQ sweeps let events run every 64 points.
std::vector<std::string> SeventyWords() {
  // "k" plus two letters from i/26 and i%26: 0 gives "kaa", 3 gives "kad", 69 gives "kcr", so 70
  // distinct words.
  auto word = [](int i) { return std::string("k") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26); };
  std::vector<std::string> texts;
  // Ninety cases of three words each, indices r%70, (7r+3)%70 and (11r+5)%70; case 0 is "kaa kad
  // kaf".
  for (int r = 0; r < 90; ++r) texts.push_back(word(r % 70) + " " + word((r * 7 + 3) % 70) + " " + word((r * 11 + 5) % 70));
  return texts;
}

TEST(ConceptMapWindow, EscapeStopsRsqAndTheTreeButtonDuringRsqReopensTheWindow) {
  Launch l(SeventyWords());
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  TConceptMaps& m = *w.Maps;
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  // More than 64 items so the RSQ sweep reaches an event pump.
  ASSERT_GE(w.Reading().MapItemCount, 65);
  ASSERT_TRUE(w.Flags().Map2DComputed);
  const T2dMatrix d = w.Reading().Proximity.ToMatrix();
  const T2dMatrix start = m.Configuration(2);

  // Escape at the first event pump of the sweeps: no point moves after it.
  T2dMatrix atStop;
  // Records the configuration at the first pump only, since atStop then has rows, and presses
  // Escape there.
  l.ui.onProcessEvents = [&] {
    if (!m.Busy() || atStop.Rows() > 0) return;
    atStop = m.Configuration(2);
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
  };
  m.Rsq2D->click();
  l.ui.onProcessEvents = nullptr;
  ASSERT_EQ(atStop.Rows(), start.Rows());
  EXPECT_EQ(m.Rsq2D->text(), "MDS");
  // The Escape is used up by this run and leaves no stop request for the next.
  EXPECT_FALSE(l.ui.StopRequested());  // the spent Escape stops nothing later
  const T2dMatrix stopped = m.Configuration(2);
  // The kept map is the one at the stop, only centred on every axis.
  for (int k = 1; k <= 2; ++k) {
    // Each axis of the kept map differs from the map at the stop by one constant shift, item 1's,
    // within 1e-12.
    const double shift = stopped.Get(1, k) - atStop.Get(1, k);
    for (int i = 1; i <= stopped.Rows(); ++i) EXPECT_NEAR(stopped.Get(i, k) - atStop.Get(i, k), shift, 1e-12);
  }
  // It is shown, and it is not what the whole RSQ run gives.
  double radius = 0;
  // The chart shows the stopped map, turned by the knob.
  const std::vector<MapPoint> shown = Turn2D(stopped, m.Knob1->value(), radius);
  ASSERT_EQ(m.Chart1->Chart().series[0].points.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_DOUBLE_EQ(m.Chart1->Chart().series[0].points[i].x, shown[i].x);
  // A full RSQ run from the same start with quiet services and no callbacks; a gap over 1e-6 shows
  // the stop came before the end.
  test::ScriptedUiServices quiet;
  T2dMatrix full = start;
  int moves = 0;
  RsqOptimizer(d, full, moves, quiet, RsqCallbacks{}).Run(0.0);
  double largest = 0;
  for (int i = 1; i <= full.Rows(); ++i)
    for (int k = 1; k <= 2; ++k) largest = std::max(largest, std::abs(full.Get(i, k) - stopped.Get(i, k)));
  EXPECT_GT(largest, 1e-6);

  // The tree button with nothing running opens the window afresh.
  form->FreqPage->TreeButton->click();
  // With nothing busy, the tree button reopens on the options page with the maps stale.
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kOptionsPage);
  EXPECT_FALSE(w.Flags().Map2DComputed);

  // The tree button during RSQ: the run stops, the window opens afresh with
  // the animation stopped, and later runs work.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  // Entering the 2-D page computes its map again.
  ASSERT_TRUE(w.Flags().Map2DComputed);
  m.Animate3D->setChecked(true);
  // Animating the 3-D chart starts Timer1, which the reopen must stop.
  ASSERT_TRUE(m.Timer1->isActive());
  bool pressed = false;
  // Clicks the tree button once from inside the RSQ run's event pump.
  l.ui.onProcessEvents = [&] {
    if (!m.Busy() || pressed) return;
    pressed = true;
    form->FreqPage->TreeButton->click();
  };
  m.Rsq2D->click();
  l.ui.onProcessEvents = nullptr;
  ASSERT_TRUE(pressed);
  // Pending events are handled before the reopened window is checked.
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kOptionsPage);
  EXPECT_FALSE(w.Flags().Map2DComputed);
  EXPECT_FALSE(m.Animate3D->isChecked());
  EXPECT_FALSE(m.Timer1->isActive());
  EXPECT_FALSE(l.ui.StopRequested());
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  // A later page entry and RSQ run still work, so the interrupted run left no busy state or stop
  // request.
  EXPECT_TRUE(w.Flags().Map2DComputed);
  EXPECT_EQ(Info(w).rfind("Stress = ", 0), 0u);
  m.Rsq2D->click();
  EXPECT_EQ(m.Rsq2D->text(), "MDS");
}

TEST(ConceptMapWindow, PrintingTheTwoDMapGivesOnePage) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = Open(*form);
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
  // The queued print target makes the Print button write a PDF file; pdfinfo must be installed to
  // count its pages.
  PrintTarget pdf;
  pdf.pdfFile = l.dirs.root() / "map.pdf";
  l.ui.Queue(pdf);
  w.Maps->Print2D->click();
  ASSERT_TRUE(fs::exists(pdf.pdfFile));
  const std::string info = test::RunCommand("pdfinfo '" + pdf.pdfFile.string() + "'");
  // pdfinfo pads the "Pages:" field with spaces up to the value.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

TEST(ConceptMapWindow, ChartOptionsApplyAtOnceAreKeptAndComeBackAtTheNextStart) {
  Launch l;
  fs::path settings;
  // A section with a comment line and a value with a trailing space must survive in the settings
  // file byte for byte.
  const std::string other = "[Lexitune Filter]\r\n; kept\r\nSome key = some value \r\n";
  {
    // The first form lives in this block, so it is destroyed before the second start below.
    auto form = Start(l);
    settings = form->Session().Settings.GlobalSettingsFile;
    // The settings file's other sections, as another program left them.
    const std::string before = fs::exists(settings) ? test::ReadBytes(settings) : std::string();
    // The settings file gets its earlier bytes followed by the extra section.
    l.dirs.Write(fs::relative(settings, l.dirs.root()).string(), before + other);
    TDendrogram& w = Open(*form);
    TConceptMaps& m = *w.Maps;
    w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
    // OnModal returns whether the dialog opened as a modal window; the dialog for the 3-D chart
    // writes to section "Chart2".
    ASSERT_TRUE(test::OnModal<TOpChartDlg>([&] { m.Edit3D->click(); }, [&](TOpChartDlg& d) {
      EXPECT_EQ(d.windowTitle(), "Chart Options");
      EXPECT_EQ(d.ChartSection, "Chart2");
      EXPECT_EQ(d.PageControl1->currentIndex(), 0);
      EXPECT_FALSE(d.SaveBtn->isVisibleTo(&d));
      const std::vector<std::string> tabs = {"Data Points", "Data Labels", "Walls && Frame", "Title"};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(d.PageControl1->tabText(i).toStdString(), tabs[static_cast<size_t>(i)]);
      // Opened wide enough for every tab: no scrolling tab row.
      QTabBar* bar = d.PageControl1->tabBar();
      // The tab row must fit its size hint and every tab must end inside it.
      EXPECT_GE(bar->width(), bar->sizeHint().width());
      for (int i = 0; i < 4; ++i) EXPECT_LE(bar->tabRect(i).right(), bar->width()) << i;
      test::SaveShot(d, "concept_chart_options.png");
      EXPECT_EQ(d.PointStyle->count(), 8);
      // Point size 5 sets the 3-D marker depth to 3 right away.
      d.PointSize->setValue(5);
      EXPECT_EQ(m.Chart2->Chart().series[0].marker.depth, 3);  // at once
      d.WallTransparent->setChecked(true);
      EXPECT_EQ(m.Chart2->Chart().walls.size, 0);
      // A cancelled colour changes nothing.
      const PlatformColor background = m.Chart2->Chart().background;
      // A colour chooser that returns nothing stands for a cancelled choice, so the background
      // stays.
      d.chooseColor = [](PlatformColor) { return std::nullopt; };
      d.BackgroundBtn->click();
      EXPECT_EQ(m.Chart2->Chart().background, background);
      d.TitleText->setText("Concepts");
      d.ShowTitle->setChecked(true);
      // Closing writes the chart's options to the settings file.
      d.CloseBtn->click();
    }));
    ASSERT_TRUE(fs::exists(settings));
    const std::string bytes = test::ReadBytes(settings);
    EXPECT_NE(bytes.find(other), std::string::npos);  // the rest of the file byte for byte
    const IniFile ini(bytes);
    // The "Chart2" section holds 16 keys; "Chart1" is absent because the 2-D chart was not edited
    // yet.
    EXPECT_EQ(ini.ReadSection("Chart2").size(), 16u);
    EXPECT_EQ(ini.ReadInteger("Chart2", "Point size", 0), 5);
    EXPECT_FALSE(ini.SectionExists("Chart1"));

    // The 2-D chart keeps its own section.
    w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);
    // Not already 7, so the change below is seen in the settings file.
    ASSERT_NE(m.Chart1->Chart().series[0].marker.size, 7);
    ASSERT_TRUE(test::OnModal<TOpChartDlg>([&] { m.ChartBtn2D->click(); }, [&](TOpChartDlg& d) {
      EXPECT_EQ(d.ChartSection, "Chart1");
      d.PointSize->setValue(7);
      d.CloseBtn->click();
    }));
    EXPECT_EQ(IniFile(test::ReadBytes(settings)).ReadInteger("Chart1", "Point size", 0), 7);
    // Editing "Chart1" leaves the 3-D chart's size of 5.
    EXPECT_EQ(m.Chart2->Chart().series[0].marker.size, 5);

    // "Advance editing" opens the chart editor on the 2-D chart.
    bool editor = false;
    ASSERT_TRUE(test::OnModal<TOpChartDlg>([&] { m.ChartBtn2D->click(); }, [&](TOpChartDlg& d) {
      EXPECT_EQ(d.ChartSection, "Chart1");
      // The advanced editor opens modally and blocks the click, so a timer finds the active modal
      // widget, notes its title and rejects it.
      QTimer::singleShot(20, [&] {
        if (auto* e = qobject_cast<ChartEditorDialog*>(QApplication::activeModalWidget())) {
          editor = e->windowTitle() == "2D Multidimensional Scaling Chart";
          e->reject();
        }
      });
      d.AdvanceBtn->click();
    }));
    // Gives the 20 ms timer time to fire.
    QTest::qWait(60);
    EXPECT_TRUE(editor);

    // A settings file that cannot be written: the message names it, the
    // dialog stays open and the file is as it was.
    const std::string kept = test::ReadBytes(settings);
    // The settings folder is moved away and a plain file put in its place
    // (permissions would not stop a test run as root).
    const fs::path folder = settings.parent_path(), away = folder.string() + ".away";
    // The folder is renamed and a plain file put at its path, so writing the settings file fails.
    fs::rename(folder, away);
    l.dirs.Write(fs::relative(folder, l.dirs.root()).string(), "not a folder");
    ASSERT_TRUE(test::OnModal<TOpChartDlg>([&] { m.ChartBtn2D->click(); }, [&](TOpChartDlg& d) {
      d.PointSize->setValue(9);
      // A failed write makes the close return false and keeps the dialog open; reject then closes
      // it.
      EXPECT_FALSE(d.CloseDialogClick());
      EXPECT_TRUE(d.isVisible());
      d.reject();
    }));
    // The plain file is removed and the folder moved back before the file is read.
    fs::remove(folder);
    fs::rename(away, folder);
    // The message names the settings file's full path.
    EXPECT_TRUE(l.ui.Saw("could not be saved to " + settings.string()));
    EXPECT_EQ(test::ReadBytes(settings), kept);
    form->close();
  }
  // A new start shows the stored settings on the 3-D chart.
  test::ScriptedUiServices ui2;
  // New services and data module, so nothing from the first window's run carries over except the
  // files.
  TDM dm2{ui2};
  auto form2 = test::StartMainWindow({l.data.string(), "TEXT"}, l.dirs.folders, ui2, dm2, 900, 600);
  const ChartModel& chart = form2->Dendrogram->Maps->Chart2->Chart();
  EXPECT_EQ(chart.series[0].marker.size, 5);
  EXPECT_EQ(chart.series[0].marker.depth, 3);
  EXPECT_EQ(form2->Dendrogram->Maps->Chart1->Chart().series[0].marker.size, 7);
  EXPECT_EQ(chart.walls.size, 0);
  EXPECT_TRUE(chart.title.visible);
  EXPECT_EQ(chart.title.lines, std::vector<std::string>{"Concepts"});
  // No chart options dialog was opened in this run, so its section is still empty.
  EXPECT_TRUE(form2->Dendrogram->Maps->OpChartDlg->ChartSection.empty());
}

}  // namespace concept_map_window_test
}  // namespace lexi
