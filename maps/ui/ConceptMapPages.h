#pragma once
// The scaling side of the dendrogram window: the Options page's group
// "Multidimensional scaling options", the "&2D Map" and "&3D Map" pages,
// their runs (the scaling iterations and the RSQ sweeps), their display and
// the chart options of their two charts. It lives inside `TDendrogram` and
// reads the window's last clustering.
#include <QObject>
#include <string>
#include <vector>

#include "engine/Sampling.h"
#include "maps/ChartAnimation.h"
#include "maps/HugeArrays.h"
#include "platform/PlatformColor.h"

class QCheckBox;
class QDial;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace lexi {

class ChartView;
class TDendrogram;
class TExTrackBar;
class TOpChartDlg;
struct ChartModel;

class TConceptMaps : public QObject {
  Q_OBJECT
 public:
  explicit TConceptMaps(TDendrogram& window);
  ~TConceptMaps() override;

  QWidget* BuildOptionsGroup(QWidget* parent);
  QWidget* Build2DPage(QWidget* parent);
  QWidget* Build3DPage(QWidget* parent);
  // The chart options dialog, made once the charts exist; it applies the
  // stored settings of both charts.
  void CreateChartOptions();
  // The animated rotation off (the window closes).
  void StopAnimation();

  // The options read into the controls.
  void ShowOptions();
  // A map page entered: its map computed when it is not current, else its
  // remembered text shown.
  void PageEntered(int page);

  void ComputeMDS();
  void ComputeMDS3();
  void DisplayMDS();
  void RescaleMDS();
  void SetAllButtons(bool enabled);
  // The RSQ panel of a page (2 or 3 dimensions) clicked.
  void RsqClick(int dimensions);
  // "Nb clusters:" of a page changed to k.
  void ClusterCountChange(int dimensions, int k);
  void FlipAxesClick();
  void AnimationTick();
  void OpenChartOptions(int dimensions);

  // A scaling run or an RSQ optimisation works.
  bool Busy() const { return busy_; }
  const T2dMatrix& Configuration(int dimensions) const { return dimensions == 3 ? config3_ : config2_; }
  const std::string& RememberedText(int dimensions) const { return dimensions == 3 ? text3_ : text2_; }
  double Radius() const { return radius_; }

  // ---- Options group ----
  QSpinBox* ToleranceValue = nullptr;  // "Tolerance:"
  QLineEdit* ToleranceV = nullptr;
  QRadioButton* Classic = nullptr;         // "Classical scaling"
  QRadioButton* RandomLocation = nullptr;  // "Randomized location"
  QLineEdit* RandomSeed = nullptr;         // "Seed:"
  QListWidget* SeedHistory = nullptr;
  QSpinBox* MaxIterations = nullptr;  // "Maximum Iterations:"
  QCheckBox* Animation = nullptr;     // "Real time animation"
  // ---- "&2D Map" ----
  QWidget* Page2D = nullptr;
  ChartView* Chart1 = nullptr;
  QDial* Knob1 = nullptr;
  QToolButton* Zoom2D = nullptr;        // "Zoom In"
  QPushButton* ZoomReset2D = nullptr;   // "Zoom Reset"
  QPushButton* NewRandom2D = nullptr;   // "New random location"
  QSpinBox* NbCluster2D = nullptr;      // "Nb clusters:"
  TExTrackBar* TrackBar2D = nullptr;
  QToolButton* Copy2D = nullptr;
  QPushButton* Save2D = nullptr;
  QPushButton* ChartBtn2D = nullptr;    // the chart options
  QPushButton* Print2D = nullptr;
  QPushButton* Close2D = nullptr;
  QPushButton* Rsq2D = nullptr;         // "RSQ" / "MDS"
  // ---- "&3D Map" ----
  QWidget* Page3D = nullptr;
  ChartView* Chart2 = nullptr;
  QDial* Knob2 = nullptr;
  QToolButton* Zoom3D = nullptr;
  QToolButton* Rotate3D = nullptr;      // "Rotate"
  QPushButton* FlipAxes = nullptr;      // "Flip axes"
  QToolButton* Walls3D = nullptr;       // "Show walls"
  QToolButton* BaseLines3D = nullptr;   // "Show base lines"
  QToolButton* Animate3D = nullptr;     // "Animated rotation"
  QPushButton* ZoomReset3D = nullptr;
  QPushButton* NewRandom3D = nullptr;
  QSpinBox* NbCluster3D = nullptr;
  QToolButton* Copy3D = nullptr;
  QPushButton* Save3D = nullptr;
  QPushButton* Edit3D = nullptr;        // "Edit chart"
  QPushButton* Print3D = nullptr;
  QPushButton* Close3D = nullptr;
  QPushButton* Rsq3D = nullptr;
  QTimer* Timer1 = nullptr;
  TOpChartDlg* OpChartDlg = nullptr;

 private:
  void ConnectOptions();
  void Connect2DPage();
  void Connect3DPage();
  void OptionChanged();
  void ShowSeedControls();
  void RefreshSeedHistory();
  void ShowRsqPanels();
  void Compute(int dimensions);
  void RunRsq(int dimensions);
  void RunMdsAgain(int dimensions);
  void ShowInfo(const std::string& text);
  void Display(int dimensions);
  void ShowWalls(bool on);
  // A run's end: the controls back, its spent Stop cleared.
  void EndRun();
  // "Show walls" as the chart's walls are.
  void ShowWallsState();
  void SetClusterBoxes();
  std::vector<int> MapClusters() const;
  void SaveChart(ChartView& view);
  void PrintChart(ChartView& view);
  bool& Computed(int dimensions);
  // Refused (with a beep) while the main window runs a pass that shares
  // the stop flag.
  bool CanStart();

  TDendrogram& w_;
  T2dMatrix config2_, config3_;
  std::string text2_, text3_;
  double radius_ = 0;
  int moveCounter_ = 0;
  bool busy_ = false;
  bool displaying_ = false;
  bool showing_ = false;     // the options are being filled: no change marks anything
  bool settingBoxes_ = false;
  PlatformColor wallColor_ = 0;
  ChartSway sway_;
  SplitMix64 random_;
};

}  // namespace lexi
