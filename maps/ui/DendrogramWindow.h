#pragma once
// `TDendrogram` "Dendrogram & Concept maps": the clustering of keywords or
// cases of the last count, its options, the dendrogram with its cluster cut,
// and the clusters saved as a categorization dictionary. Not modal; made
// with the main window and gone with it.
//
// The window runs everything from its notebook's page change: the word
// count first when one is needed (through the main window's own count
// route), the clustering when its results are stale, then the page. The
// run uses the program's services, so the main window's Stop and Escape
// here set the same stop flag.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "engine/Probability.h"
#include "engine/RunState.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "maps/DendrogramState.h"
#include "maps/KeywordClusters.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace lexi {

class TConceptMaps;
class GridSource;
class TExTrackBar;
class TProximityPage;
class TStatisticsPage;
class TImageZoom;
struct DendrogramLayout;

// What the window needs from the program.
struct DendrogramHost {
  UiServices* ui = nullptr;
  RunState* state = nullptr;
  AnalysisOptions* options = nullptr;  // the main window's options (the count reads them)
  TeststatState* teststat = nullptr;
  std::filesystem::path tempFolder;
  // The case label's values: the variables' descriptions and the data file.
  VariableInfoList* variables = nullptr;
  std::function<XbaseTable*()> table1;
  // Loads a variable's description from the data file's variable files
  // when it is not known yet (`AddVariableInfoFrom`).
  std::function<void(const std::string& name)> loadVariableInfo;
  // The main window's count route: one count at a time, its option
  // changes applied as after any count.
  std::function<void()> count;
  // Runs the clustering so that the main window starts no count meanwhile;
  // false, and nothing run, when the main window is busy. None: run as is.
  std::function<bool(const std::function<void()>& work)> runExclusive;
  // The main window runs a pass that pumps events and shares the stop flag:
  // no run starts from here meanwhile.
  std::function<bool()> busy;
  // `TForm1.RetrieveCodes` (keywords, unit, minimum keywords); none: the
  // keyword search stays disabled.
  std::function<void(const std::string& keywords, int unit, int minKeywords)> retrieve;
  // The case list of a cluster; none until that window exists.
  std::function<void(const std::string& cases)> listCases;
  // Pictures: `TForm1.SavePicture`'s dialog and folder; printing goes
  // through the one print path.
  const TFileDialog* saveChartDlg = nullptr;
  std::filesystem::path* pictureFolder = nullptr;
  // The maps' chart save dialog (`TForm1.SaveChartToDisk`).
  const TFileDialog* saveChartDialog1 = nullptr;
  // The global settings file: the scaling-map charts' sections.
  std::filesystem::path settingsFile;
  // `TSaveInfoDlg.SaveTableToDisk` with a title (the proximity table and
  // the statistics grid); none: their saving is off.
  std::function<void(const std::string& title, const GridSource& grid)> saveTable;
  // The command line's text variables ("View documents").
  std::function<std::vector<std::string>()> textVariables;
};

class TDendrogram : public QWidget {
  Q_OBJECT
 public:
  enum Page { kOptionsPage = 0, kDendrogramPage, k2DMapPage, k3DMapPage, kProximityPage, kStatisticsPage };

  explicit TDendrogram(DendrogramHost host, QWidget* parent = nullptr);
  ~TDendrogram() override;

  // ---- Opening ----
  // `TForm1.TreeButtonClick`'s part: closes the window when it is shown,
  // `ClusterCount` := 0, the seed history emptied; then, unless Stop was
  // requested, the results marked stale and the window shown on page 0.
  void OpenFromTreeButton();
  // The main window's first activation: "<none>" and the data file's
  // fields usable as case labels.
  void SetVariableItems(const std::vector<std::string>& variables);
  // The options read into the boxes (after the options were loaded).
  void ShowOptions();

  // ---- The notebook ----
  void OvcNotebook1PageChanged(int page);
  // ---- The Options page's handlers ----
  void OccIndicatorChange();
  void CoefficientChange();
  void ProbabilisticClick();
  void ClusterOrderChange();
  void ClusterWordClick();
  void VarListChange();
  void WindowWordChange();
  void WidthDendrogramChange();
  // ---- The dendrogram page ----
  void ReadMatrix();
  void SetMDSColor();
  // boxChanged: k comes from `NbCluster3`, else the box shows k.
  void PaintDendrogram(bool boxChanged);
  void Button1Click();
  void LeavesChange();
  void ZoomClick(int delta);
  void ReduceClick();
  // A click on the tree at a picture row.
  void TreeMouseDown(int pictureY);
  void SearchDendroClick();
  void CopyClick();
  void SavePictureClick();
  void PrintClick();
  // Save cluster as dictionary.
  void BitBtn6Click();
  // The close check and clean-up; false when refused.
  bool CloseWindow();

  // ---- Controls ----
  QTabWidget* OvcNotebook1 = nullptr;
  QRadioButton* ClusterWord = nullptr;
  QRadioButton* ClusterRecords = nullptr;
  QWidget* WordPanel = nullptr;
  QWidget* CasePanel = nullptr;
  QComboBox* ClusterOrder = nullptr;
  QComboBox* OccIndicator = nullptr;
  QLabel* WindowWordLabel = nullptr;
  QSpinBox* WindowWord = nullptr;
  QComboBox* Coefficient = nullptr;
  QCheckBox* isProbabilistic = nullptr;
  QComboBox* VarList = nullptr;
  QCheckBox* Reduce = nullptr;
  QSpinBox* WidthDendrogram = nullptr;  // hidden
  QSpinBox* FontSize = nullptr;         // hidden
  QComboBox* Leaves = nullptr;
  QSpinBox* NbCluster3 = nullptr;
  TExTrackBar* TrackBar = nullptr;
  TImageZoom* Tree = nullptr;
  QToolButton* ZoomIn = nullptr;
  QToolButton* ZoomOut = nullptr;
  QPushButton* SearchBtn = nullptr;
  QPushButton* BitBtn6 = nullptr;       // save as dictionary
  QPushButton* PrintBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* SaveImageBtn = nullptr;
  QMenu* TreeMenu = nullptr;
  QAction* CopyItem = nullptr;
  QAction* SaveItem = nullptr;
  QAction* PrintItem = nullptr;
  QAction* SearchItem = nullptr;
  QTabWidget* ProximityPages = nullptr;  // "Proximity Plot", "Table"
  TProximityPage* ProximityPage = nullptr;
  TStatisticsPage* StatisticsPage = nullptr;
  QLabel* InfoPanel = nullptr;
  QProgressBar* Meter = nullptr;

  // ---- State ----
  // The seeds of the randomized maps, one line each (the maps add them).
  std::vector<std::string> SeedHistory;
  const DendrogramFlags& Flags() const { return flags_; }
  const MatrixReading& Reading() const { return reading_; }
  const std::vector<int>& Membership() const { return membership_; }
  const std::string& SearchWords() const { return searchWords_; }
  const DendrogramLayout* Layout() const { return layout_.get(); }
  const KeywordClusterResult* LastRun() const { return run_.get(); }
  // A count or clustering run of a page change is working (it pumps
  // events): what would free its state waits for runFinished.
  bool Running() const { return running_; }
  int RunsStarted() const { return runsStarted_; }
  // How the last clustering run ended.
  KeywordClusterResult::Outcome LastOutcome() const { return lastOutcome_; }
  // The dendrogram as a picture (copy, save, print).
  QtPicture TreePicture() const;

  // ---- The scaling maps (maps/ui/ConceptMapPages) ----
  TConceptMaps* Maps = nullptr;
  void ComputeMDS();
  void ComputeMDS3();
  void DisplayMDS();
  void RescaleMDS();
  void SetAllButtons(bool enabled);

  // Pages of later windows: switched on when they exist.
  void EnableMapPages(bool on);
  void EnableProximityPages(bool on);

 signals:
  // A count or clustering run started by a page change has returned.
  void runFinished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class TConceptMaps;
  QWidget* BuildOptionsPage();
  QWidget* BuildDendrogramPage();
  void Connect();
  void ConnectDendrogramPage();
  // The search, picture and zoom commands by the drawing and the selection.
  void ShowSearchState();
  void ShowOptionVisibility();
  void ApplyClusterChoice();
  void Change(DendrogramChange change);
  void Status(const std::string& text);
  // The clustering run of the window's choices; false when it did not
  // complete.
  bool RunClustering();
  // Steps 3 and 4 of a page change.
  bool PrepareResults();
  // The page change's work, under Busy.
  void ChangePage(int page);
  bool Pending() const { return closePending_ || reopenPending_; }
  void ShowPage(int page);
  void SetClusterBoxes(int k);
  // The last run's results handed to the proximity and statistics pages.
  void ShowRunOnPages();
  void FinishPendingClose();

  // Marks a page change's work in progress for its scope: the options and
  // the tabs disabled, runFinished once the outermost scope ends. The
  // outermost scope is the window's pass (PassRun); it is refused, with a
  // message, while a pass of another window runs: the caller then returns.
  class Busy {
   public:
    explicit Busy(TDendrogram& w);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool Refused() const { return pass_ && !*pass_; }

   private:
    TDendrogram& w_;
    bool outer_;
    std::optional<PassRun> pass_;
  };

  DendrogramHost host_;
  DendrogramFlags flags_;
  std::shared_ptr<KeywordClusterResult> run_;
  MatrixReading reading_;
  std::vector<int> membership_;
  std::vector<std::string> clusterFileLines_;
  std::shared_ptr<const DendrogramLayout> layout_;
  std::string searchWords_;
  int labelWidth_ = 0;
  bool running_ = false;
  bool closePending_ = false;
  bool reopenPending_ = false;
  bool settingBoxes_ = false;    // the cluster boxes are being set: no repaint
  bool showingOptions_ = false;  // the boxes are being filled: no change handler acts
  int runsStarted_ = 0;
  KeywordClusterResult::Outcome lastOutcome_ = KeywordClusterResult::Outcome::Nothing;
  int currentPage_ = 0;
  int boxK_ = 0;  // NbCluster3's value when k was last taken from it
};

}  // namespace lexi
