#pragma once
// `THeatMapDlg` "Heatmap": the keyword-by-group table as a coloured grid,
// its rows and columns ordered by their clusterings with the two trees
// beside it, the dendrogram pages, the similarity and statistics tables,
// the colour scale and its legend, pictures and printouts, and the keyword
// search of a row cluster.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "maps/HeatMap.h"
#include "maps/ui/HitListWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace lexi {

class HeatGridModel;
class HeatLegend;
class RotatedHeader;
class SideTree;
class SimilarityModel;
class StatisticsModel;
class TImageZoom;
class THeatmapScaleDlg;
struct DendrogramLayout;
struct HeatGridState;

// What the window needs from the program.
struct HeatMapHost {
  UiServices* ui = nullptr;
  std::filesystem::path settingsFile;        // the global settings file
  const TFileDialog* saveChartDlg = nullptr;  // the picture save dialog
  std::filesystem::path* pictureFolder = nullptr;
  THeatmapScaleDlg* scaleDlg = nullptr;      // "Set limits..."
  // The keyword retrieval request with the search words (none: the
  // button stays disabled).
  std::function<void(const std::string& words)> retrieve;
  // Saving and printing a table of the statistics page under a title.
  std::function<void(const std::string& title, const QTableView& grid)> saveTable;
  std::function<void(const std::string& title, const QTableView& grid)> printTable;
  // The records behind the cells for the hit list (none: its button and
  // menu item stay disabled).
  std::function<HitListSource()> hitSource;
};

class THeatMapDlg : public QDialog {
  Q_OBJECT
 public:
  THeatMapDlg(HeatMapInput input, HeatMapHost host, QWidget* parent = nullptr);
  ~THeatMapDlg() override;

  // ---- The opening, as the main window runs it ----
  void ResizeGrid();
  void RunClusterClick();
  void Initialize();
  void UpdateLegend();
  // The five steps above in their order.
  void PrepareOpening();

  // ---- Controls ----
  QTabWidget* PageControl = nullptr;
  QTableView* HeatGrid = nullptr;
  RotatedHeader* HeatHeader = nullptr;
  SideTree* LeftTree = nullptr;
  SideTree* TopTree = nullptr;
  HeatLegend* Legend = nullptr;
  QComboBox* ColorScheme = nullptr;
  QSlider* MinVal = nullptr;
  QSlider* MaxVal = nullptr;
  QPushButton* SetLimitsBtn = nullptr;  // "Set limits..."
  QCheckBox* ClusterRow = nullptr;      // "Clustering of rows"
  QCheckBox* ClusterCol = nullptr;      // "Clustering of columns"
  QComboBox* SortOrder = nullptr;
  QSpinBox* NbW = nullptr;
  QSpinBox* NbG = nullptr;
  QToolButton* ZoomInBtn = nullptr;
  QToolButton* ZoomOutBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* HitsBtn = nullptr;   // "View hits for selected cells"
  QAction* ShowHitsItem = nullptr;  // "Show hits" of the grid's menu
  QLabel* StatusLabel = nullptr;
  QProgressBar* Progress = nullptr;
  QWidget* WordPage = nullptr;
  QWidget* GroupPage = nullptr;
  QWidget* StatPage = nullptr;
  TImageZoom* WTree = nullptr;
  TImageZoom* GTree = nullptr;
  QComboBox* WLeaves = nullptr;
  QComboBox* GLeaves = nullptr;
  QSpinBox* WNbCluster = nullptr;
  QSpinBox* GNbCluster = nullptr;
  QPushButton* SearchWords = nullptr;
  QTabWidget* StatTabs = nullptr;
  QTableView* WordGrid = nullptr;   // "Keyword x Keyword"
  QTableView* GroupGrid = nullptr;  // "Group x Group"
  QTableView* StatGrid = nullptr;
  QWidget* GroupSimPage = nullptr;
  QSplitter* GridSplitter = nullptr;

  // ---- Behaviour ----
  const HeatMapInput& Input() const { return input_; }
  const HeatValues& Values() const { return values_; }
  const HeatGridState& GridState() const { return *state_; }
  const HeatAxisClustering& RowClustering() const { return rows_; }
  const HeatAxisClustering& ColClustering() const { return cols_; }
  const std::string& SearchWordsText() const { return searchWords_; }
  double RangeMinimum() const { return minimum_; }
  double RangeMaximum() const { return values_.maximum; }
  void SetRange(double minimum, double maximum);
  int RowHeight() const;
  int ColumnWidth() const;

  void ElPopupButton1Click();  // "Set limits..."
  // The hit list of the selected cells ("No hit!" when there is none).
  void ShowHits();
  // The selected cells' keywords (sorted) and 0-based table columns.
  void SelectedHitCells(std::vector<std::string>& keywords, std::vector<int>& columns) const;
  void RedrawTree();
  void RedrawTreeGroup();
  void ShowStat();
  void ApplyRowOrder();
  void ApplyColumnOrder();
  // A click on the keyword dendrogram at a picture row.
  void WTreeMouseDown(int pictureY);
  void SearchWordsClick();
  // The picture of the map (SaveBtnClick draws it).
  QtPicture MapPicture() const;
  void SaveBtnClick(bool print);
  void SaveTree(bool group, bool print);
  void StatSaveClick();
  void StatPrintClick();
  void ZoomHeat(int delta);
  void ZoomTree(bool group, int delta);
  void WriteSettings() const;

 protected:
  // The settings are written whenever the window goes.
  void done(int result) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* BuildMapPage();
  QWidget* BuildMapControls();
  QWidget* BuildTreePage(bool group);
  QWidget* BuildStatPage();
  void Connect();
  void Status(const std::string& text);
  void ComputeCluster(bool rows);
  // The keyword (group) dendrogram drawn on its page.
  void DrawAxisTree(bool group);
  void ClusterCountChanged(bool rows, int k);
  void MinValChange();
  void MaxValChange();
  void ColorSchemeChange();
  void FitSimilarityColumns();
  void RedrawSideTrees();
  void PaintLeftTree(QPainter& p, const QSize& size) const;
  void PaintTopTree(QPainter& p, const QSize& size) const;
  void PaintMap(QPainter& p, const QRect& band) const;
  int LeftTreeWidth() const;
  int TopTreeHeight() const;
  QTableView* CurrentStatGrid() const;
  std::string CurrentStatTitle() const;

  HeatMapInput input_;
  HeatMapHost host_;
  HeatValues values_;
  double minimum_ = 0;
  std::unique_ptr<HeatGridState> state_;
  HeatGridModel* model_ = nullptr;
  HeatAxisClustering rows_, cols_;
  std::shared_ptr<const DendrogramLayout> wLayout_, gLayout_;
  SimilarityModel* wordModel_ = nullptr;
  SimilarityModel* groupModel_ = nullptr;
  StatisticsModel* statModel_ = nullptr;
  std::string searchWords_;
  int heatFontSize_ = 9, wordFontSize_ = 9, groupFontSize_ = 9;
  int wLabelWidth_ = 0, gLabelWidth_ = 0;
  std::vector<std::string> wDrawn_, gDrawn_;
  bool initialized_ = false;  // handlers that redraw wait for Initialize
};

}  // namespace lexi
