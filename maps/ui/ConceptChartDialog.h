#pragma once
// `TOpChartDlg` "Chart Options": the look of the dendrogram window's two
// scaling-map charts, "Chart1" (2-D) and "Chart2" (3-D). Every change
// applies at once to the chart of `ChartSection`; "Close dialog" writes the
// section to the global settings file, "Advance editing" closes with 2 so
// the caller opens the chart editor.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/UiServices.h"
#include "maps/ConceptChartSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lexi {

class TOpChartDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 470;
  static constexpr int kAdvanceEditing = 2;

  // chartOf gives the chart of a section name (null for an unknown one);
  // changed repaints it.
  TOpChartDlg(UiServices& ui, std::filesystem::path settingsFile, std::function<ChartModel*(const std::string&)> chartOf,
              std::function<void(const std::string&)> changed, QWidget* parent = nullptr);

  // The section being edited: "Chart1", "Chart2" or empty.
  std::string ChartSection;

  void LoadChartSetting();
  void SaveChartSetting();
  void ReadChartSection(const std::string& name);
  // The start-up reading of several sections: the file is read once, so an
  // unreadable one is reported once and leaves every chart as built.
  void ReadChartSections(const std::vector<std::string>& names);
  // "Close dialog": false, with the message shown and the dialog left open,
  // when the settings file could not be written.
  bool CloseDialogClick();
  // The controls as values.
  ConceptChartSettings Settings() const;

  QTabWidget* PageControl1 = nullptr;
  // "Data Points"
  QCheckBox* PointVisible = nullptr;  // "View data points"
  QComboBox* PointStyle = nullptr;    // "Style:"
  QCheckBox* Point3D = nullptr;       // "Shadow"
  QSpinBox* PointSize = nullptr;      // "Size:"
  // "Data Labels"
  QCheckBox* MarkTransparent = nullptr;   // "Transparent labels"
  QPushButton* MarkBackground = nullptr;  // the label background colour
  QCheckBox* MarkFrame = nullptr;         // "Border"
  QSpinBox* MarkGap = nullptr;            // "Vertical gap:"
  QPushButton* MarksFontBtn = nullptr;    // "Font..."
  // "Walls && Frame"
  QPushButton* BackgroundBtn = nullptr;   // "Background color:"
  QCheckBox* WallVisible = nullptr;       // "Walls visible"
  QCheckBox* WallTransparent = nullptr;   // "Transparent"
  QCheckBox* Wall3D = nullptr;            // "Dark 3D"
  // "Title"
  QCheckBox* ShowTitle = nullptr;         // "Show Title"
  QLineEdit* TitleText = nullptr;
  QPushButton* TitleFontBtn = nullptr;    // "Font..."
  QPushButton* AdvanceBtn = nullptr;      // "Advance editing"
  QPushButton* CloseBtn = nullptr;        // "Close dialog"
  QPushButton* SaveBtn = nullptr;         // hidden

  // Colour and font choices; tests replace them. Nothing: cancelled.
  std::function<std::optional<PlatformColor>(PlatformColor)> chooseColor;
  std::function<std::optional<FontSpec>(const FontSpec&)> chooseFont;

 private:
  QWidget* BuildPointsPage();
  QWidget* BuildLabelsPage();
  QWidget* BuildWallsPage();
  QWidget* BuildTitlePage();
  void ConnectControls();
  void ShowColor(QPushButton* button, PlatformColor color);
  void PickColor(PlatformColor& color, QPushButton* button);
  void PickFont(FontSpec& font);
  ChartModel* Chart() const;

  UiServices& ui_;
  std::filesystem::path settingsFile_;
  std::function<ChartModel*(const std::string&)> chartOf_;
  std::function<void(const std::string&)> changed_;
  bool loading_ = false;
  PlatformColor markBackground_ = 0;
  PlatformColor background_ = 0;
  FontSpec titleFont_, marksFont_;
};

}  // namespace lexi
