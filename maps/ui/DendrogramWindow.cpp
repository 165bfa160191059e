/*
 * Builds the "Dendrogram & Concept maps" window: a notebook of six pages (options, dendrogram, 2D
 * and 3D maps, proximity, statistics) over an info panel and a progress meter. Each option handler
 * writes its box into the host's options and marks results stale through ApplyDendrogramChange,
 * except while ShowOptions fills the boxes. A page change drives the work: OvcNotebook1PageChanged
 * opens a Busy scope, and ChangePage runs PrepareResults (a recount if due, the clustering if
 * stale, then the matrix and colours) before showing the page. Status texts pump events, so a
 * close or tree-button opening asked for meanwhile is only recorded as pending. FinishPendingClose
 * carries it out from a zero-time timer once the outermost Busy scope ends.
 */
#include "maps/ui/DendrogramWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/UiHelpers.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "maps/CaseClusters.h"
#include "maps/KeywordClusters.h"
#include "maps/ui/ConceptMapPages.h"
#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/ExTrackBar.h"
#include "maps/ui/ProximityPage.h"
#include "maps/ui/StatisticsPage.h"

namespace lexi {

namespace dendrogram_impl {

// A named combo box holding the items in the given order; the overload below does the same for a
// fixed array such as ClusterOrderItems().
QComboBox* Box(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* item : items) box->addItem(item);
  return box;
}

template <size_t N>
QComboBox* Box(QWidget* parent, const char* name, const std::array<const char*, N>& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* item : items) box->addItem(item);
  return box;
}

// The range is set before the value, so the start value already falls in it, e.g. WindowWord takes
// 2..50 and starts at 5.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// Only these fields are passed to the proximity page; count, busy, runExclusive and the others
// stay with this window.
ProximityHost ProximityHostOf(const DendrogramHost& h) {
  ProximityHost p;
  p.ui = h.ui;
  p.saveTable = h.saveTable;
  p.retrieve = h.retrieve;
  p.table1 = h.table1;
  p.textVariables = h.textVariables;
  p.saveChartDlg = h.saveChartDlg;
  p.pictureFolder = h.pictureFolder;
  return p;
}

}  // namespace dendrogram_impl

using namespace dendrogram_impl;

// Tabs must be added in the order of the Page enum (Options 0 to Statistics 5), since
// EnableMapPages, EnableProximityPages and ChangePage address them by those indexes.
TDendrogram::TDendrogram(DendrogramHost host, QWidget* parent) : QWidget(parent, Qt::Window), host_(std::move(host)) {
  setObjectName("Dendrogram");
  setWindowTitle("Dendrogram & Concept maps");
  setMinimumSize(560, 400);
  resize(720, 540);
  auto* layout = new QVBoxLayout(this);
  // Made before the pages, since BuildOptionsPage and the map tabs are built by it.
  Maps = new TConceptMaps(*this);
  OvcNotebook1 = new QTabWidget(this);
  OvcNotebook1->setObjectName("OvcNotebook1");
  OvcNotebook1->addTab(BuildOptionsPage(), "Options");
  OvcNotebook1->addTab(BuildDendrogramPage(), "&Dendrogram");
  OvcNotebook1->addTab(Maps->Build2DPage(OvcNotebook1), "&2D Map");
  OvcNotebook1->addTab(Maps->Build3DPage(OvcNotebook1), "&3D Map");
  ProximityPage = new TProximityPage(ProximityHostOf(host_), OvcNotebook1);
  ProximityPages = ProximityPage->ProximityPages;
  OvcNotebook1->addTab(ProximityPage, "Proximity");
  StatisticsPage = new TStatisticsPage(*host_.ui, host_.saveTable, OvcNotebook1);
  OvcNotebook1->addTab(StatisticsPage, "Statistics");
  layout->addWidget(OvcNotebook1, 1);
  EnableMapPages(true);
  EnableProximityPages(true);

  auto* info = new QWidget(this);
  auto* row = new QHBoxLayout(info);
  row->setContentsMargins(0, 0, 0, 0);
  InfoPanel = new QLabel(info);
  InfoPanel->setObjectName("InfoPanel");
  InfoPanel->setFrameShape(QFrame::Panel);
  InfoPanel->setFrameShadow(QFrame::Sunken);
  row->addWidget(InfoPanel, 1);
  // Hidden until ChangePage shows it for a page change's work.
  Meter = new QProgressBar(info);
  Meter->setObjectName("Meter");
  Meter->setRange(0, 100);
  Meter->hide();
  row->addWidget(Meter);
  layout->addWidget(info);

  // Escape asks the running work to stop, as the main window's Stop does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Only while work runs: a flag left set would make the tree button's
  // next opening return silently.
  connect(escape, &QShortcut::activated, this, [this] {
    if (running_ || Maps->Busy()) host_.ui->SetStopRequested(true);
  });
  // Connected only after every tab is added, so the currentChanged signals of construction never
  // reach OvcNotebook1PageChanged.
  Connect();
  Maps->CreateChartOptions();
}

TDendrogram::~TDendrogram() = default;

QWidget* TDendrogram::BuildOptionsPage() {
  auto* page = new QWidget(OvcNotebook1);
  auto* column = new QVBoxLayout(page);
  auto* what = new QGroupBox("Cluster", page);
  auto* whatRow = new QHBoxLayout(what);
  ClusterWord = new QRadioButton("Keywords/Categories", what);
  ClusterWord->setObjectName("ClusterWord");
  ClusterRecords = new QRadioButton("Cases/Documents", what);
  ClusterRecords->setObjectName("ClusterRecords");
  // A default only; ShowOptions later sets both buttons from the stored options.
  ClusterWord->setChecked(true);
  whatRow->addWidget(ClusterWord);
  whatRow->addWidget(ClusterRecords);
  column->addWidget(what);

  WordPanel = new QWidget(page);
  WordPanel->setObjectName("WordPanel");
  auto* words = new QFormLayout(WordPanel);
  ClusterOrder = Box(WordPanel, "ClusterOrder", ClusterOrderItems());
  words->addRow("Type:", ClusterOrder);
  OccIndicator = Box(WordPanel, "OccIndicator", OccurrenceItems());
  words->addRow("Occurrence:", OccIndicator);
  WindowWordLabel = new QLabel("Number of words:", WordPanel);
  // Its label and box are shown only for the window occurrence item (see ShowOptionVisibility).
  WindowWord = Spin(WordPanel, "WindowWord", 2, 50, 5);
  words->addRow(WindowWordLabel, WindowWord);
  Coefficient = Box(WordPanel, "Coefficient", CoefficientItems());
  words->addRow("Index:", Coefficient);
  isProbabilistic = new QCheckBox("Probabilistic", WordPanel);
  isProbabilistic->setObjectName("isProbabilistic");
  words->addRow(QString(), isProbabilistic);
  column->addWidget(WordPanel);

  CasePanel = new QWidget(page);
  CasePanel->setObjectName("CasePanel");
  auto* cases = new QFormLayout(CasePanel);
  VarList = Box(CasePanel, "VarList", {"<none>"});
  cases->addRow("Case label:", VarList);
  column->addWidget(CasePanel);

  // Kept with the options, not shown.
  WidthDendrogram = Spin(page, "WidthDendrogram", 40, 250, 70);
  WidthDendrogram->hide();
  FontSize = Spin(page, "FontSize", 4, 30, 9);
  FontSize->hide();
  column->addWidget(Maps->BuildOptionsGroup(page));
  column->addStretch(1);
  return page;
}

// The lambdas drop the signal's argument: each handler reads its own control, and returns at once
// while showingOptions_ is set.
void TDendrogram::Connect() {
  connect(OvcNotebook1, &QTabWidget::currentChanged, this, &TDendrogram::OvcNotebook1PageChanged);
  connect(ClusterWord, &QRadioButton::toggled, this, [this] { ClusterWordClick(); });
  connect(ClusterOrder, &QComboBox::currentIndexChanged, this, [this] { ClusterOrderChange(); });
  connect(OccIndicator, &QComboBox::currentIndexChanged, this, [this] { OccIndicatorChange(); });
  connect(WindowWord, &QSpinBox::valueChanged, this, [this] { WindowWordChange(); });
  connect(Coefficient, &QComboBox::currentIndexChanged, this, [this] { CoefficientChange(); });
  connect(isProbabilistic, &QCheckBox::toggled, this, [this] { ProbabilisticClick(); });
  connect(VarList, &QComboBox::currentIndexChanged, this, [this] { VarListChange(); });
  connect(WidthDendrogram, &QSpinBox::valueChanged, this, [this] { WidthDendrogramChange(); });
  ConnectDendrogramPage();
}

void TDendrogram::EnableMapPages(bool on) {
  OvcNotebook1->setTabEnabled(k2DMapPage, on);
  OvcNotebook1->setTabEnabled(k3DMapPage, on);
}

void TDendrogram::EnableProximityPages(bool on) {
  OvcNotebook1->setTabEnabled(kProximityPage, on);
  OvcNotebook1->setTabEnabled(kStatisticsPage, on);
}

// ---- Options ----

void TDendrogram::SetVariableItems(const std::vector<std::string>& variables) {
  // Blocked so that clearing and refilling fires no VarListChange; item 0 is always kNoCaseLabel,
  // which VarListChange and RunClustering read as no label.
  const QSignalBlocker block(VarList);
  VarList->clear();
  VarList->addItem(ToQString(kNoCaseLabel));
  for (const std::string& v : variables) VarList->addItem(ToQString(v));
  ShowOptions();
}

// showingOptions_ makes every change handler return, so filling the boxes neither writes back nor
// marks results stale. Stored indexes are clamped onto existing items, e.g. an OccIndicator of 9
// selects item 5.
void TDendrogram::ShowOptions() {
  const AnalysisOptions& o = *host_.options;
  showingOptions_ = true;
  ClusterWord->setChecked(o.ClusterWord);
  ClusterRecords->setChecked(!o.ClusterWord);
  ClusterOrder->setCurrentIndex(std::clamp(o.ClusterOrder, 0, 1));
  OccIndicator->setCurrentIndex(std::clamp(o.OccIndicator, 0, 5));
  WindowWord->setValue(o.WindowWord);
  Coefficient->setCurrentIndex(std::clamp(o.Coefficient, 0, 4));
  isProbabilistic->setChecked(o.isProbabilistic);
  const int label = o.VarList.empty() ? -1 : VarList->findText(ToQString(o.VarList), Qt::MatchExactly);
  VarList->setCurrentIndex(std::max(label, 0));
  Reduce->setChecked(o.Reduce);
  WidthDendrogram->setValue(o.WidthDendrogram);
  FontSize->setValue(o.FontSize);
  // A stored value that selects nothing gives the first item.
  Leaves->setCurrentIndex(o.Leaves == 1 ? 1 : 0);
  showingOptions_ = false;
  ShowOptionVisibility();
  Maps->ShowOptions();
}

// Reads the stored options, not the boxes: handlers therefore store their value before calling it.
void TDendrogram::ShowOptionVisibility() {
  const AnalysisOptions& o = *host_.options;
  WordPanel->setVisible(o.ClusterWord);
  CasePanel->setVisible(!o.ClusterWord);
  const bool window = o.OccIndicator == kWindowWordItem;
  WindowWordLabel->setVisible(window);
  WindowWord->setVisible(window);
  isProbabilistic->setVisible(ProbabilisticShown(o));
}

// Enables the two kinds and sets their tooltips from the keyword and valid-case counts. When the
// choice differs from the stored one, checking the other button fires ClusterWordClick, which
// stores it and marks results stale.
void TDendrogram::ApplyClusterChoice() {
  const RunState& s = *host_.state;
  const ClusterChoice c = ChooseClusterItems(s.KeywordFreqList.Count(), s.ValidCaseCount, host_.options->ClusterWord);
  ClusterWord->setEnabled(c.KeywordsEnabled);
  ClusterRecords->setEnabled(c.CasesEnabled);
  ClusterWord->setToolTip(ToQString(c.KeywordsWhy));
  ClusterRecords->setToolTip(ToQString(c.CasesWhy));
  if (c.ClusterWord != host_.options->ClusterWord) {
    // Taking the other choice makes the results stale like a click would.
    (c.ClusterWord ? ClusterWord : ClusterRecords)->setChecked(true);
  }
}

// ApplyDendrogramChange decides from the kind of change which parts of the state and flags_ become
// stale.
void TDendrogram::Change(DendrogramChange change) { ApplyDendrogramChange(change, *host_.state, flags_); }

// Each handler stores its value, marks results stale and then refreshes visibility, in that order.
void TDendrogram::OccIndicatorChange() {
  if (showingOptions_) return;
  host_.options->OccIndicator = OccIndicator->currentIndex();
  Change(DendrogramChange::Occurrence);
  ShowOptionVisibility();
}

void TDendrogram::CoefficientChange() {
  if (showingOptions_) return;
  host_.options->Coefficient = Coefficient->currentIndex();
  Change(DendrogramChange::Coefficient);
  ShowOptionVisibility();
}

void TDendrogram::ProbabilisticClick() {
  if (showingOptions_) return;
  host_.options->isProbabilistic = isProbabilistic->isChecked();
  Change(DendrogramChange::Probabilistic);
}

void TDendrogram::ClusterOrderChange() {
  if (showingOptions_) return;
  host_.options->ClusterOrder = ClusterOrder->currentIndex();
  Change(DendrogramChange::ClusterOrder);
}

void TDendrogram::ClusterWordClick() {
  if (showingOptions_) return;
  host_.options->ClusterWord = ClusterWord->isChecked();
  Change(DendrogramChange::ClusterWhat);
  ShowOptionVisibility();
}

void TDendrogram::VarListChange() {
  if (showingOptions_) return;
  const std::string name = VarList->currentIndex() <= 0 ? std::string() : FromQString(VarList->currentText());
  host_.options->VarList = name;
  // Loads a description only for a named variable missing from the host's list, and only when a
  // loader exists.
  if (!name.empty() && host_.variables && host_.variables->IndexOfVariable(name) < 0 && host_.loadVariableInfo)
    host_.loadVariableInfo(name);
  Change(DendrogramChange::CaseLabel);
}

void TDendrogram::WindowWordChange() {
  if (showingOptions_) return;
  host_.options->WindowWord = WindowWord->value();
  Change(DendrogramChange::WindowWord);
}

void TDendrogram::WidthDendrogramChange() {
  if (showingOptions_) return;
  host_.options->WidthDendrogram = WidthDendrogram->value();
  Change(DendrogramChange::Width);
}

// ---- Opening and closing ----

void TDendrogram::OpenFromTreeButton() {
  if (running_) {
    // The run pumps events: it is stopped, and the opening follows once it
    // has unwound.
    host_.ui->SetStopRequested(true);
    reopenPending_ = true;
    return;
  }
  // A refused close (maps busy or a run working) leaves the window and its state as they were.
  if (isVisible()) {
    if (!CloseWindow()) return;
    hide();
  }
  // The cluster count and seeds are reset even when a requested Stop then ends the opening.
  host_.state->ClusterCount = 0;
  SeedHistory.clear();
  if (host_.ui->StopRequested()) return;
  host_.state->ClusteringDone = false;
  // Cleared flags make the next page change read the matrix again.
  flags_ = DendrogramFlags{};
  show();
  raise();
  activateWindow();
}

void TDendrogram::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A restore from minimised keeps the page and the boxes as they were.
  if (e->spontaneous()) return;
  ShowOptions();
  ApplyClusterChoice();
  // Changing the index fires currentChanged, so the page change runs for page 0; on page 0 already
  // no signal comes and currentPage_ is set directly.
  if (OvcNotebook1->currentIndex() != kOptionsPage) {
    OvcNotebook1->setCurrentIndex(kOptionsPage);
  } else {
    currentPage_ = kOptionsPage;
  }
}

// Maps busy refuses outright; a running clustering is asked to stop, and the close is done later
// by FinishPendingClose.
bool TDendrogram::CloseWindow() {
  // A scaling run is not cut short by a close: the window stays.
  if (Maps->Busy()) {
    host_.ui->Beep();
    return false;
  }
  if (running_) {
    host_.ui->SetStopRequested(true);
    closePending_ = true;
    return false;
  }
  Maps->StopAnimation();
  reading_ = MatrixReading{};
  membership_.clear();
  run_.reset();
  layout_.reset();
  clusterFileLines_.clear();
  flags_ = DendrogramFlags{};
  // Hands the now-empty run_ to the proximity and statistics pages.
  ShowRunOnPages();
  return true;
}

void TDendrogram::closeEvent(QCloseEvent* e) {
  // An ignored event keeps the window open.
  if (!CloseWindow()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void TDendrogram::FinishPendingClose() {
  // Both flags are read and cleared first, so the close or reopen run below sees nothing pending.
  // A reopen is taken over a close when both were asked.
  const bool close = closePending_, reopen = reopenPending_;
  closePending_ = reopenPending_ = false;
  if (!close && !reopen) return;
  // The stop was ours: what was asked for while the run worked goes on.
  host_.ui->SetStopRequested(false);
  // The zero-time timer acts after the Busy destructor and the page change's stack have unwound.
  QTimer::singleShot(0, this, [this, close, reopen] {
    if (reopen) {
      OpenFromTreeButton();
    } else if (close) {
      this->close();
    }
  });
}

// ---- The page change ----

TDendrogram::Busy::Busy(TDendrogram& w) : w_(w), outer_(w.running_) {
  // A nested scope (outer_ true) takes no pass; the outermost scope takes one, and when the
  // PassRun refuses, it returns with running_ unchanged and Refused() true.
  if (!outer_ && !pass_.emplace(*w_.host_.ui, kClusteringPass)) return;
  w_.running_ = true;
  // A change of the options or the page under the run would be lost or
  // overwritten when it ends.
  if (!outer_) w_.OvcNotebook1->setEnabled(false);
}

TDendrogram::Busy::~Busy() {
  // Only the outermost scope that was granted its pass undoes the state and emits runFinished.
  if (outer_ || Refused()) return;
  w_.running_ = false;
  w_.OvcNotebook1->setEnabled(true);
  emit w_.runFinished();
  // A close or a tree-button opening asked for while the run worked.
  w_.FinishPendingClose();
}

// Pumping events lets a close or reopen request arrive, so callers check Pending() after each
// Status.
void TDendrogram::Status(const std::string& text) {
  SetInfoText(*host_.ui, text);
  host_.ui->ProcessEvents();
}

void TDendrogram::ShowPage(int page) {
  // Blocked so the switch does not recurse into OvcNotebook1PageChanged.
  const QSignalBlocker block(OvcNotebook1);
  OvcNotebook1->setCurrentIndex(page);
  currentPage_ = page;
}

void TDendrogram::OvcNotebook1PageChanged(int page) {
  // A page change never starts a second run while one works.
  if (running_) return;
  // Nor one inside a pass of the main window, which shares the stop flag.
  if (page != kOptionsPage && host_.busy && host_.busy()) {
    host_.ui->Beep();
    ShowPage(kOptionsPage);
    return;
  }
  // Every status below pumps events: the whole change is one busy scope.
  Busy busy(*this);
  // Another window's pass holds the program: the change goes back to the options page.
  if (busy.Refused()) {
    ShowPage(kOptionsPage);
    return;
  }
  ChangePage(page);
}

// The options page needs no results and only toggles the meter. Pages 1 to 5 first need
// PrepareResults; on failure the window returns to the options page unless a pending close or
// reopen will decide instead.
void TDendrogram::ChangePage(int page) {
  currentPage_ = page;
  const AnalysisOptions& o = *host_.options;
  isProbabilistic->setVisible(ProbabilisticShown(o));
  InfoPanel->clear();
  Meter->show();
  if (page >= kDendrogramPage && page <= kStatisticsPage && !PrepareResults()) {
    Meter->hide();
    if (isVisible() && !Pending()) ShowPage(kOptionsPage);
    return;
  }
  if (page == kDendrogramPage && !Pending()) {
    SetClusterBoxes(host_.state->ClusterCount);
    Status("Paint dendrogram");
    if (!Pending()) PaintDendrogram(false);
    SetInfoText(*host_.ui, "");
  }
  if ((page == k2DMapPage || page == k3DMapPage) && !Pending()) Maps->PageEntered(page);
  if (page == kProximityPage && !Pending()) ProximityPage->ShowPage();
  // The statistics page is refreshed only once the clustering is done.
  if (page == kStatisticsPage && !Pending() && host_.state->ClusteringDone) StatisticsPage->MatrixTypeChange();
  Meter->hide();
}

bool TDendrogram::PrepareResults() {
  RunState& s = *host_.state;
  auto refused = [&] {
    const ClusterChoice c = ChooseClusterItems(s.KeywordFreqList.Count(), s.ValidCaseCount, host_.options->ClusterWord);
    if (!c.Refused()) return false;
    ShowErrorBox(*host_.ui, ClusterRefusalText(s.KeywordFreqList.Count(), s.ValidCaseCount));
    return true;
  };
  // A count that is due comes first: the limits are the new count's.
  if (!s.RecountNeeded && refused()) return false;
  // A count that did not clear RecountNeeded, or was interrupted by a close or reopen request,
  // ends the preparation.
  if (s.RecountNeeded) {
    // The count pumps events: the page change's busy scope keeps what it
    // and the change use.
    if (host_.count) host_.count();
    if (Pending()) return false;
    if (s.RecountNeeded) return false;  // stopped or failed: no clustering on old counts
    // New counts may disable the stored kind; ApplyClusterChoice may then switch it before the
    // limits are checked again.
    ApplyClusterChoice();
    if (refused()) return false;
  }
  // Also runs when no result is kept, as after CloseWindow reset run_.
  if (!s.ClusteringDone || !run_) {
    if (!RunClustering()) return false;
  }
  // Read once per run: a completed RunClustering resets flags_, so its result is read anew.
  if (!flags_.MatrixRead) {
    Status("Read matrix");
    if (Pending()) return false;
    ReadMatrix();
    Status("Set Cluster Color");
    if (Pending()) return false;
    SetMDSColor();
    SetInfoText(*host_.ui, "");
  }
  return true;
}

bool TDendrogram::RunClustering() {
  AnalysisOptions& o = *host_.options;
  KeywordClusterInput in;
  in.State = host_.state;
  in.Options = &o;
  // Taken from the boxes as they are now, never from an earlier change.
  in.ClusterVariant = ClusterVariantOf(o);
  // Item 1 of the type box is the second order.
  in.SecondOrder = o.ClusterOrder == 1;
  in.TempFolder = host_.tempFolder;
  in.Teststat = host_.teststat;
  in.Ui = host_.ui;
  // The label as the box shows it: a stored name missing from the list
  // shows "<none>".
  const std::string label = VarList->currentIndex() <= 0 ? std::string() : FromQString(VarList->currentText());
  // Counts every attempt, including refused and failed runs.
  ++runsStarted_;
  KeywordClusterResult result;
  auto run = [&] {
    if (o.ClusterWord) {
      result = ComputeKeywordClusters(in);
    } else {
      CaseClusterInput cases;
      cases.Run = in;
      cases.LabelVariable = label;
      cases.Variables = host_.variables;
      // Looked up at run time; null when the host gives no table.
      cases.Table1 = host_.table1 ? host_.table1() : nullptr;
      result = ComputeCaseClusters(cases);
    }
  };
  if (host_.runExclusive) {
    // A refused exclusive run beeps and leaves lastOutcome_ as it was.
    if (!host_.runExclusive(run)) {
      host_.ui->Beep();
      return false;
    }
  } else {
    run();
  }
  // Stored before the pending check, so LastOutcome also reports a run stopped by a close or
  // reopen.
  lastOutcome_ = result.outcome;
  if (Pending()) return false;
  if (result.outcome != KeywordClusterResult::Outcome::Completed) return false;
  // Only a completed run replaces run_; the matrix is read again and the search words are cleared
  // for it.
  run_ = std::make_shared<KeywordClusterResult>(std::move(result));
  flags_ = DendrogramFlags{};
  searchWords_.clear();
  ShowRunOnPages();
  return true;
}

void TDendrogram::ShowRunOnPages() {
  const AnalysisOptions& o = *host_.options;
  ProximitySource source;
  source.cases = !o.ClusterWord;
  source.secondOrder = o.ClusterWord && o.ClusterOrder == 1;
  // The box index is zero-based and the source's coefficient starts at 1: item 0 gives 1.
  source.coefficient = o.Coefficient + 1;
  ProximityPage->SetRun(run_, source, RetrievalUnitOf(o.OccIndicator));
  StatisticsInput in;
  in.source = source;
  in.occurrence = o.OccIndicator;
  in.windowWords = o.WindowWord;
  StatisticsPage->SetRun(run_, in);
}

void TDendrogram::ReadMatrix() {
  WaitCursor wait;
  SeedHistory.clear();
  reading_ = lexi::ReadMatrix(run_, host_.state->ClusterCount);
  clusterFileLines_ = ClusterFileLinesOf(run_->ItemNames, run_->Steps, run_->LeafOrder);
  // At least 1 so the boxes never get a maximum of 0, e.g. a MapItemCount of 0 gives 1.
  const int n = std::max(1, reading_.MapItemCount);
  NbCluster3->setMaximum(n);
  TrackBar->setMaximum(n);
  SetClusterBoxes(reading_.ClusterCount);
  flags_.MatrixRead = true;
}

void TDendrogram::SetMDSColor() {
  // With no run, the membership is left unchanged.
  if (run_) membership_ = lexi::SetMDSColor(*run_, host_.state->ClusterCount);
}

}  // namespace lexi
