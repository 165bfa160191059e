/*
 * Builds the four-page "Chart Options" tool window and keeps its controls and one ChartModel in
 * step. The chart edited is whatever chartOf_ returns for ChartSection, looked up again at each
 * use, so a section with no chart makes loading and saving do nothing. LoadChartSetting fills the
 * controls from that chart while loading_ is set, so the change signals it causes are not written
 * back. After that, every control change, colour pick or font pick calls SaveChartSetting, which
 * writes all settings into the chart at once and calls changed_. The settings file is read only by
 * ReadChartSections and written only by CloseDialogClick, and their errors are shown through ui_.
 */
#include "maps/ui/ConceptChartDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/ui/HelpKey.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "maps/ui/ChartRenderer.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace conceptchartdlg_impl {

QCheckBox* DlgCheck(QWidget* parent, const char* text, const char* name) {
  auto* b = new QCheckBox(text, parent);
  b->setObjectName(name);
  return b;
}

QPushButton* DlgButton(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QSpinBox* DlgSpin(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  // The spin box keeps its value within low..high, so a stored value outside the range is clamped
  // when loaded.
  s->setRange(low, high);
  return s;
}

}  // namespace conceptchartdlg_impl

using namespace conceptchartdlg_impl;

TOpChartDlg::TOpChartDlg(UiServices& ui, std::filesystem::path settingsFile,
                         std::function<ChartModel*(const std::string&)> chartOf,
                         std::function<void(const std::string&)> changed, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(ui),
      settingsFile_(std::move(settingsFile)),
      chartOf_(std::move(chartOf)),
      changed_(std::move(changed)) {
  setObjectName("OpChartDlg");
  setWindowTitle("Chart Options");
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->addTab(BuildPointsPage(), "Data Points");
  PageControl1->addTab(BuildLabelsPage(), "Data Labels");
  PageControl1->addTab(BuildWallsPage(), "Walls && Frame");
  PageControl1->addTab(BuildTitlePage(), "Title");
  AdvanceBtn = DlgButton(this, "Advance editing", "AdvanceBtn");
  CloseBtn = DlgButton(this, "Close dialog", "CloseBtn");
  SaveBtn = DlgButton(this, "Save", "SaveBtn");
  // The Save button is laid out but hidden, and nothing is connected to it.
  SaveBtn->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AdvanceBtn);
  buttons->addStretch(1);
  buttons->addWidget(SaveBtn);
  buttons->addWidget(CloseBtn);
  auto* column = new QVBoxLayout(this);
  column->addWidget(PageControl1, 1);
  column->addLayout(buttons);
  // The pages are small, and a notebook asks for no more than a part of its
  // tab row: the dialog opens wide enough for all four tabs.
  const QMargins m = column->contentsMargins();
  // Example: a tab bar hint of 380 with margins of 11 on each side asks for at least 380 + 22 + 8
  // = 410 pixels, unless the dialog's own hint is wider.
  resize(std::max(sizeHint().width(), PageControl1->tabBar()->sizeHint().width() + m.left() + m.right() + 8),
         sizeHint().height());
  AddHelpKey(this, ui_, kHelpTopic);
  // The default colour chooser is Qt's colour dialog; cancelling gives an invalid colour, which
  // becomes nullopt.
  chooseColor = [this](PlatformColor current) -> std::optional<PlatformColor> {
    const QColor c = QColorDialog::getColor(ToQColor(current), this);
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
  };
  chooseFont = [this](const FontSpec& current) -> std::optional<FontSpec> {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(current), this, "Font");
    if (!ok) return std::nullopt;
    // QFont carries no colour, so the font keeps its previous colour. It also keeps its
    // resolution, or 96 when that is unset or non-positive. Example: 10 points at 96 pixels per
    // inch stores height -round(13.33) = -13.
    return FromQFont(chosen, current.color, current.pixelsPerInch > 0 ? current.pixelsPerInch : 96);
  };
  // Connections are made last, after every page has created its controls.
  ConnectControls();
}

QWidget* TOpChartDlg::BuildPointsPage() {
  auto* page = new QWidget(PageControl1);
  auto* form = new QFormLayout(page);
  PointVisible = DlgCheck(page, "View data points", "PointVisible");
  form->addRow(PointVisible);
  PointStyle = new QComboBox(page);
  PointStyle->setObjectName("PointStyle");
  // The stored point style is the index into kPointStyleItems, in that order.
  for (const char* item : kPointStyleItems) PointStyle->addItem(item);
  form->addRow("Style:", PointStyle);
  Point3D = DlgCheck(page, "Shadow", "Point3D");
  form->addRow(Point3D);
  PointSize = DlgSpin(page, "PointSize", kPointSizeMin, kPointSizeMax);
  form->addRow("Size:", PointSize);
  return page;
}

QWidget* TOpChartDlg::BuildLabelsPage() {
  auto* page = new QWidget(PageControl1);
  auto* form = new QFormLayout(page);
  MarkTransparent = DlgCheck(page, "Transparent labels", "MarkTransparent");
  form->addRow(MarkTransparent);
  // The button text stays empty until ShowColor writes the colour's name into it.
  MarkBackground = DlgButton(page, "", "MarkBackground");
  MarkBackground->setToolTip("Label background color");
  form->addRow("Background:", MarkBackground);
  MarkFrame = DlgCheck(page, "Border", "MarkFrame");
  form->addRow(MarkFrame);
  MarkGap = DlgSpin(page, "MarkGap", kMarkGapMin, kMarkGapMax);
  form->addRow("Vertical gap:", MarkGap);
  MarksFontBtn = DlgButton(page, "Font...", "MarksFontBtn");
  form->addRow(MarksFontBtn);
  return page;
}

QWidget* TOpChartDlg::BuildWallsPage() {
  auto* page = new QWidget(PageControl1);
  auto* form = new QFormLayout(page);
  BackgroundBtn = DlgButton(page, "", "BackgroundBtn");
  form->addRow("Background color:", BackgroundBtn);
  WallVisible = DlgCheck(page, "Walls visible", "WallVisible");
  form->addRow(WallVisible);
  WallTransparent = DlgCheck(page, "Transparent", "WallTransparent");
  form->addRow(WallTransparent);
  Wall3D = DlgCheck(page, "Dark 3D", "Wall3D");
  form->addRow(Wall3D);
  return page;
}

QWidget* TOpChartDlg::BuildTitlePage() {
  auto* page = new QWidget(PageControl1);
  auto* form = new QFormLayout(page);
  ShowTitle = DlgCheck(page, "Show Title", "ShowTitle");
  form->addRow(ShowTitle);
  TitleText = new QLineEdit(page);
  TitleText->setObjectName("TitleText");
  form->addRow(TitleText);
  TitleFontBtn = DlgButton(page, "Font...", "TitleFontBtn");
  form->addRow(TitleFontBtn);
  return page;
}

void TOpChartDlg::ConnectControls() {
  // Every toggle, spin value, style choice and each keystroke in the title writes the whole
  // settings set into the chart at once.
  for (QCheckBox* b : {PointVisible, Point3D, MarkTransparent, MarkFrame, WallVisible, WallTransparent, Wall3D, ShowTitle})
    connect(b, &QCheckBox::toggled, this, &TOpChartDlg::SaveChartSetting);
  for (QSpinBox* s : {PointSize, MarkGap}) connect(s, &QSpinBox::valueChanged, this, &TOpChartDlg::SaveChartSetting);
  connect(PointStyle, &QComboBox::currentIndexChanged, this, &TOpChartDlg::SaveChartSetting);
  connect(TitleText, &QLineEdit::textChanged, this, &TOpChartDlg::SaveChartSetting);
  // The colour and font buttons edit member values that have no control of their own; PickColor
  // and PickFont then save them.
  connect(MarkBackground, &QPushButton::clicked, this, [this] { PickColor(markBackground_, MarkBackground); });
  connect(BackgroundBtn, &QPushButton::clicked, this, [this] { PickColor(background_, BackgroundBtn); });
  connect(MarksFontBtn, &QPushButton::clicked, this, [this] { PickFont(marksFont_); });
  connect(TitleFontBtn, &QPushButton::clicked, this, [this] { PickFont(titleFont_); });
  // done(2) ends the dialog with kAdvanceEditing without writing the settings file.
  connect(AdvanceBtn, &QPushButton::clicked, this, [this] { done(kAdvanceEditing); });
  connect(CloseBtn, &QPushButton::clicked, this, &TOpChartDlg::CloseDialogClick);
}

// Null when no lookup was given or the section has no chart.
ChartModel* TOpChartDlg::Chart() const { return chartOf_ ? chartOf_(ChartSection) : nullptr; }

void TOpChartDlg::ShowColor(QPushButton* button, PlatformColor color) {
  const QColor c = ToQColor(color);
  // The button shows the colour both as its "#rrggbb" name and as its background.
  button->setText(c.name());
  button->setStyleSheet(QString("background-color: %1").arg(c.name()));
}

void TOpChartDlg::PickColor(PlatformColor& color, QPushButton* button) {
  // A missing chooser or a cancelled choice leaves the colour, the button and the chart unchanged.
  const auto chosen = chooseColor ? chooseColor(color) : std::nullopt;
  if (!chosen) return;
  color = *chosen;
  ShowColor(button, color);
  SaveChartSetting();
}

void TOpChartDlg::PickFont(FontSpec& font) {
  const auto chosen = chooseFont ? chooseFont(font) : std::nullopt;
  if (!chosen) return;
  font = *chosen;
  SaveChartSetting();
}

ConceptChartSettings TOpChartDlg::Settings() const {
  // The values come from the controls plus the four members that hold colours and fonts; with no
  // style selected, pointStyle is -1.
  ConceptChartSettings s;
  s.markTransparent = MarkTransparent->isChecked();
  s.markBackground = markBackground_;
  s.markFrame = MarkFrame->isChecked();
  s.markGap = MarkGap->value();
  s.pointVisible = PointVisible->isChecked();
  s.pointStyle = PointStyle->currentIndex();
  s.point3D = Point3D->isChecked();
  s.pointSize = PointSize->value();
  s.background = background_;
  s.wallVisible = WallVisible->isChecked();
  s.wallTransparent = WallTransparent->isChecked();
  s.wall3D = Wall3D->isChecked();
  s.showTitle = ShowTitle->isChecked();
  s.title = FromQString(TitleText->text());
  s.titleFont = titleFont_;
  s.marksFont = marksFont_;
  return s;
}

void TOpChartDlg::LoadChartSetting() {
  const ChartModel* chart = Chart();
  if (!chart) return;
  const ConceptChartSettings s = lexi::LoadChartSetting(*chart);
  // While loading_ is set, the setters below fire SaveChartSetting, which returns at once.
  loading_ = true;
  MarkTransparent->setChecked(s.markTransparent);
  markBackground_ = s.markBackground;
  ShowColor(MarkBackground, s.markBackground);
  MarkFrame->setChecked(s.markFrame);
  MarkGap->setValue(s.markGap);
  PointVisible->setChecked(s.pointVisible);
  // A stored style at or beyond the list's end leaves the combo with no selection instead of an
  // out-of-range index.
  PointStyle->setCurrentIndex(s.pointStyle < kPointStyleCount ? s.pointStyle : -1);
  Point3D->setChecked(s.point3D);
  // Shadow is enabled only when IsChart2 holds for the section being edited.
  Point3D->setEnabled(IsChart2(ChartSection));
  PointSize->setValue(s.pointSize);
  background_ = s.background;
  ShowColor(BackgroundBtn, s.background);
  WallVisible->setChecked(s.wallVisible);
  WallTransparent->setChecked(s.wallTransparent);
  Wall3D->setChecked(s.wall3D);
  ShowTitle->setChecked(s.showTitle);
  TitleText->setText(ToQString(s.title));
  titleFont_ = s.titleFont;
  marksFont_ = s.marksFont;
  loading_ = false;
}

void TOpChartDlg::SaveChartSetting() {
  if (loading_) return;
  ChartModel* chart = Chart();
  if (!chart) return;
  // The whole settings set replaces the chart's look, then changed_ lets the owner repaint that
  // section.
  lexi::SaveChartSetting(Settings(), ChartSection, *chart);
  if (changed_) changed_(ChartSection);
}

void TOpChartDlg::ReadChartSection(const std::string& name) { ReadChartSections({name}); }

void TOpChartDlg::ReadChartSections(const std::vector<std::string>& names) {
  // The file is loaded once for all names. ChartSection ends as the last name in the list, even if
  // that name has no chart.
  IniFile ini;
  try {
    ini = IniFile::Load(settingsFile_);
  } catch (const std::exception& e) {
    // An unreadable file leaves the charts as they are built.
    ui_.ShowError(std::string("The chart settings could not be read from ") +
                  cp1252::FromUtf8(settingsFile_.string()) + ": " + e.what());
    return;
  }
  for (const std::string& name : names) {
    ChartSection = name;
    ChartModel* chart = Chart();
    if (!chart) continue;
    // For each name that has a chart: apply the file's section, refresh the controls from it, then
    // notify the owner.
    lexi::ReadChartSection(ini, name, *chart);
    LoadChartSetting();
    if (changed_) changed_(name);
  }
}

bool TOpChartDlg::CloseDialogClick() {
  // With no section chosen, the dialog closes without touching the file.
  if (ChartSection.empty()) {
    accept();
    return true;
  }
  try {
    // The whole file is loaded and only this section is replaced before saving, so other sections
    // are kept.
    IniFile ini = IniFile::Load(settingsFile_);
    WriteChartSection(ini, ChartSection, Settings());
    ini.Save(settingsFile_);
  } catch (const std::exception& e) {
    ui_.ShowError("The chart settings could not be saved to " + cp1252::FromUtf8(settingsFile_.string()) + ": " +
                  e.what());
    // On failure the message is shown, the dialog stays open and false is returned.
    return false;
  }
  accept();
  return true;
}

}  // namespace lexi
