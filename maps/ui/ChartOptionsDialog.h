#pragma once
// `TChartOptions` "Chart options": the left axis's limits and grid, the
// legend, the four titles with their fonts and the 3-D view of the chart
// window's chart. Every change applies at once; "Advanced chart editing"
// closes with 2 (the caller opens the chart editor), "Close window" with 1.
#include <QDialog>
#include <functional>

#include "maps/ChartOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace lexi {

class TChartOptions : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kAdvancedEditing = 2;
  static constexpr int kCloseWindow = 1;

  // changed repaints the chart after each change; view3D tells whether the
  // window's 3-D view is on.
  TChartOptions(ChartModel& chart, bool view3D, std::function<void()> changed, QWidget* parent = nullptr);

  QTabWidget* PageControl1 = nullptr;
  // "Left Axis"
  QLineEdit* AxisMin = nullptr;        // "&Minimum:"
  QLineEdit* AxisMax = nullptr;        // "Ma&ximum:"
  QLineEdit* AxisIncrement = nullptr;  // "In&crement:"
  QCheckBox* HorizGrid = nullptr;      // "&Horizontal grid"
  QComboBox* GridPen = nullptr;
  // "Legend"
  QRadioButton* Location[4] = {};  // "Right", "Top", "Left", "Bottom"
  QLabel* PositionLabel = nullptr;  // "From Top:" / "From Left:"
  QSpinBox* Position = nullptr;
  // "Titles"
  QRadioButton* TitleChoice[4] = {};  // "&Top", "&Bottom", "&Left", "&Right"
  QStackedWidget* TitleStack = nullptr;
  QPlainTextEdit* TitleBox[4] = {};
  QPushButton* FontButton[4] = {};  // "Font..."
  // "3D View"
  QWidget* Page3D = nullptr;
  QSpinBox* Zoom = nullptr;        // "Zoom:"
  QSpinBox* Percent3D = nullptr;   // "3D Percent:"
  QCheckBox* Orthogonal = nullptr;
  QLabel* PerspectiveLabel = nullptr;  // "Perspective:"
  QSpinBox* Perspective = nullptr;
  QSpinBox* BarWidth = nullptr;    // "Bar width:"
  QSpinBox* BarDepth = nullptr;    // "Bar depth:"
  QCheckBox* BarShadow = nullptr;  // "Bar shadow"
  QPushButton* AdvancedBtn = nullptr;  // "Advanced chart editing"
  QPushButton* CloseBtn = nullptr;     // "Close window"

  // The pages as the controls hold them.
  ChartOptionsPages Pages() const;
  // Applies every page to the chart (nothing while loading).
  void ApplyAll();
  // A "Location:" button chosen.
  void LocationClick(int location);
  // The "3D View" page's controls applied to the chart.
  void Apply3D();

 private:
  QWidget* BuildAxisPage();
  QWidget* BuildLegendPage();
  QWidget* BuildTitlesPage();
  QWidget* Build3DPage();
  void Load();
  void Load3D();
  void ChooseFont(int title);

  ChartModel& chart_;
  bool view3D_;
  std::function<void()> changed_;
  bool loading_ = false;
};

}  // namespace lexi
