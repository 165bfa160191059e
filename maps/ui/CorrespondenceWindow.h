#pragma once
// `TPcoDLG` "Correspondence Analysis": the keyword-by-group crosstab
// analysed on its first activation and shown as a 2-D map of two chosen
// axes, a rotatable 3-D map of the first three axes (only with three axes)
// and the statistics report.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "engine/Sampling.h"
#include "engine/ui/Pictures.h"
#include "engine/UiServices.h"
#include "maps/ChartAnimation.h"
#include "maps/CorrespondenceMaps.h"
#include "maps/HugeArrays.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace lexi {

class ChartView;

// What the window analyses: the crosstab's counts (keywords x groups) and
// the points' labels (keyword names; group values through the value labels).
struct CorrespondenceInput {
  T2dMatrix counts;
  std::vector<std::string> keywordLabels;
  std::vector<std::string> groupLabels;
};

class TPcoDLG : public QDialog {
  Q_OBJECT
 public:
  TPcoDLG(CorrespondenceInput input, UiServices& ui, const TFileDialog& saveChartDialog1, QWidget* parent = nullptr);
  ~TPcoDLG() override;

  // ---- Pages and controls ----
  QTabWidget* PageControl1 = nullptr;
  QWidget* Page2D = nullptr;  // "2D Map "
  QWidget* Page3D = nullptr;  // "&3D Map"
  QWidget* PageStats = nullptr;  // "&Statistics"
  ChartView* Chart2D = nullptr;
  ChartView* Chart3D = nullptr;
  QLabel* PlotLabel = nullptr;  // "Plot:"
  QComboBox* WhichAxis = nullptr;
  QCheckBox* Cat2D = nullptr;
  QCheckBox* Group2D = nullptr;
  QSlider* GroupMult = nullptr;
  QToolButton* Zoom2D = nullptr;
  QPushButton* ZoomReset2D = nullptr;
  QToolButton* Copy2D = nullptr;
  QPushButton* Save2D = nullptr;
  QPushButton* Edit2D = nullptr;
  QPushButton* Print2D = nullptr;
  QCheckBox* Cat3D = nullptr;
  QCheckBox* Group3D = nullptr;
  QSlider* GroupMult3D = nullptr;
  QToolButton* Zoom3D = nullptr;
  QToolButton* Rotate3D = nullptr;
  QToolButton* Walls3D = nullptr;
  QToolButton* Animate3D = nullptr;
  QPushButton* ZoomReset3D = nullptr;
  QToolButton* BaseLine3D = nullptr;
  QToolButton* Copy3D = nullptr;
  QPushButton* Save3D = nullptr;
  QPushButton* Edit3D = nullptr;
  QPushButton* Print3D = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* PrintStats = nullptr;
  QTimer* Timer1 = nullptr;

  // ---- Behaviour ----
  void Button1Click();  // the analysis and the first drawing
  void Redraw2D();
  void Rescale2D();
  void Redraw3D();
  const CorrespondenceResult& Result() const { return *result_; }
  bool Analysed() const { return result_ != nullptr; }
  // One step of the animated rotation (the timer's tick).
  void AnimationTick();
  // The copies and printouts: the chart on white.
  QtPicture ChartOnWhite(const ChartView& view) const;
  void PrintStatistics();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* Build2DPage();
  QWidget* Build3DPage();
  QWidget* BuildStatsPage();
  QToolButton* CopyButton(QWidget* parent, ChartView* view);
  void SaveChart(const ChartView& view);
  void PrintChart(const ChartView& view);
  // "Edit chart": the chart editor on the page's chart.
  void EditChart(ChartView& view);
  void ShowWalls(bool on);
  void ZoomReset3DClick();

  CorrespondenceInput input_;
  UiServices& ui_;
  const TFileDialog& saveChartDialog1_;
  std::unique_ptr<CorrespondenceResult> result_;
  CorrespondenceMapData data_;
  MapBounds bounds_;
  bool activated_ = false;
  ChartSway sway_;
  SplitMix64 random_;
};

}  // namespace lexi
