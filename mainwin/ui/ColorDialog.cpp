/*
 * Edits a font and a background colour for each keyword in a one-column table whose rows are
 * painted in those colours. Selecting a row loads its colours into the two colour buttons. A
 * colour chosen from a button's palette menu or from the standard colour dialog is written back
 * into the dialog's own copy of the map for the selected row, which is then repainted. Clear
 * resets every keyword at once.
 */
#include "mainwin/ui/ColorDialog.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "engine/ui/PlatformPalette.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

// ---------------------------------------------------------------------------
// The colour button

ColorCodeButton::ColorCodeButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  auto* menu = new QMenu(this);
  palette_ = new QWidget(menu);
  palette_->setObjectName("Palette");
  auto* grid = new QGridLayout(palette_);
  grid->setSpacing(2);
  // Swatches fill the grid row by row: entry 7 goes to row 1, column 2. The "&Other" button spans
  // row 4 below them.
  for (size_t i = 0; i < kColorCodePalette.size(); ++i) {
    auto* swatch = new QToolButton(palette_);
    swatch->setObjectName(QString("Swatch%1").arg(i));
    swatch->setFixedSize(18, 18);
    const PlatformColor c = kColorCodePalette[i];
    swatch->setStyleSheet(QString("background-color: %1").arg(ToQColor(c).name()));
    // The menu is closed before Choose, so Chosen is emitted after the popup has gone.
    connect(swatch, &QToolButton::clicked, this, [this, c, menu] {
      menu->close();
      Choose(c);
    });
    grid->addWidget(swatch, static_cast<int>(i / 5), static_cast<int>(i % 5));
  }
  auto* other = new QPushButton("&Other", palette_);
  grid->addWidget(other, 4, 0, 1, 5);
  connect(other, &QPushButton::clicked, this, [this, menu] {
    menu->close();
    // The standard dialog opens at the button's current colour; cancelling it returns an invalid
    // colour and changes nothing.
    const QColor c = QColorDialog::getColor(ToQColor(color_), this);
    if (c.isValid()) Choose(FromQColor(c));
  });
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(palette_);
  menu->addAction(action);
  setMenu(menu);
}

void ColorCodeButton::SetColor(PlatformColor c) {
  color_ = c;
  // SetColor does not emit Chosen, so RowSelected can update the buttons without writing anything
  // back.
  QPixmap swatch(28, 14);
  swatch.fill(ToQColor(c));
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

void ColorCodeButton::Choose(PlatformColor c) {
  SetColor(c);
  emit Chosen(c);
}

// ---------------------------------------------------------------------------
// The dialog

TColorDlg::TColorDlg(const StringList& keywords, const KeywordColors& colors, QWidget* parent)
    : QDialog(parent), colors_(colors) {
  setObjectName("ColorDlg");
  setWindowTitle("Color codes");
  auto* layout = new QVBoxLayout(this);
  ColorGrid = new QTableWidget(0, 1, this);
  ColorGrid->setObjectName("ColorGrid");
  ColorGrid->horizontalHeader()->hide();
  ColorGrid->verticalHeader()->hide();
  ColorGrid->verticalHeader()->setDefaultSectionSize(21);
  ColorGrid->horizontalHeader()->setStretchLastSection(true);
  ColorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ColorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ColorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont bold("Arial");
  bold.setBold(true);
  ColorGrid->setFont(bold);
  // The keywords are copied so that table rows map to them by index for the dialog's whole life.
  for (int i = 0; i < keywords.Count(); ++i) keywords_.push_back(keywords.Strings(i));
  ColorGrid->setRowCount(static_cast<int>(keywords_.size()));
  for (int r = 0; r < ColorGrid->rowCount(); ++r) {
    ColorGrid->setItem(r, 0, new QTableWidgetItem(ToQString(keywords_[static_cast<size_t>(r)])));
    ColorGrid->setRowHeight(r, 21);
    PaintRow(r);
  }
  layout->addWidget(ColorGrid, 1);
  auto* colours = new QHBoxLayout;
  colours->addWidget(new QLabel("Font:", this));
  FColor = new ColorCodeButton("", this);
  FColor->setObjectName("FColor");
  colours->addWidget(FColor);
  colours->addWidget(new QLabel("Background:", this));
  BColor = new ColorCodeButton("", this);
  BColor->setObjectName("BColor");
  colours->addWidget(BColor);
  layout->addLayout(colours);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  ClearBtn = new QPushButton("Clear", this);
  for (QPushButton* b : {OkBtn, CancelBtn, ClearBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ClearBtn, &QPushButton::clicked, this, &TColorDlg::ClearClick);
  connect(ColorGrid, &QTableWidget::itemSelectionChanged, this, &TColorDlg::RowSelected);
  connect(FColor, &ColorCodeButton::Chosen, this, [this](PlatformColor c) { SetSelected(true, c); });
  connect(BColor, &ColorCodeButton::Chosen, this, [this](PlatformColor c) { SetSelected(false, c); });
  resize(257, 360);
}

KeywordColor TColorDlg::ColorsOf(const std::string& keyword) const {
  const auto it = colors_.find(keyword);
  KeywordColor c = it == colors_.end() ? KeywordColor{} : it->second;
  // A keyword with no entry, or with no background, is shown on the system window colour; only the
  // returned copy gets this substitute, never colors_.
  if (c.Background == kNoBackground) c.Background = kSystemWindowColor;
  return c;
}

void TColorDlg::PaintRow(int row) {
  QTableWidgetItem* item = ColorGrid->item(row, 0);
  const KeywordColor c = ColorsOf(keywords_[static_cast<size_t>(row)]);
  item->setForeground(ToQColor(c.Font));
  item->setBackground(ToQColor(c.Background));
}

void TColorDlg::RowSelected() {
  const int row = ColorGrid->currentRow();
  // With no current row, for example after the selection is cleared, both buttons keep their
  // colours.
  if (row < 0 || row >= static_cast<int>(keywords_.size())) return;
  const KeywordColor c = ColorsOf(keywords_[static_cast<size_t>(row)]);
  FColor->SetColor(c.Font);
  BColor->SetColor(c.Background);
}

void TColorDlg::SetSelected(bool font, PlatformColor c) {
  const int row = ColorGrid->currentRow();
  if (row < 0 || row >= static_cast<int>(keywords_.size())) return;
  // Only the chosen part changes and the other keeps the keyword's current colour; a keyword
  // without an entry gets one here.
  KeywordColor now = ColorsOf(keywords_[static_cast<size_t>(row)]);
  (font ? now.Font : now.Background) = c;
  colors_[keywords_[static_cast<size_t>(row)]] = now;
  PaintRow(row);
}

void TColorDlg::ClearClick() {
  for (size_t r = 0; r < keywords_.size(); ++r) {
    // Every listed keyword gets an explicit entry, and the buttons are then refreshed for the
    // current row.
    colors_[keywords_[r]] = KeywordColor{kSystemWindowColor, kBlack};
    PaintRow(static_cast<int>(r));
  }
  RowSelected();
}

}  // namespace lexi
