/*
 * Small factories that create named Qt widgets with settings the pages share: check boxes, radio
 * buttons, spin boxes, combos, read-only tables that select whole rows, and disabled placeholder
 * buttons, actions and tool buttons. Each gives the new widget a parent, which leaves ownership
 * with Qt's object tree. Two helpers build an OK and Cancel pair: one as a right-aligned layout
 * row, the other as a fixed-height panel whose buttons a private event filter keeps centred.
 * Cancel is wired to reject in both, and OK is left for the caller to connect.
 */
#include "mainwin/ui/PageControls.h"

#include <QEvent>

#include <QHeaderView>
#include <QPalette>
#include <QStyle>

namespace lexi {

namespace pagecontrols {

QCheckBox* Check(QWidget* parent, const QString& caption, const char* name) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

QRadioButton* Radio(QWidget* parent, const QString& caption, const char* name) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QSpinBox* Spin(QWidget* parent, int minimum, int maximum, int value, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  // The range is set first, so the value is clamped to the new range and not to QSpinBox's default
  // of 0 to 99.
  spin->setValue(value);
  return spin;
}

QComboBox* Combo(QWidget* parent, const QStringList& items, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItems(items);
  // The combo widens to fit its longest item.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

// A button whose command comes with a later window: shown, never active.
QPushButton* LaterButton(QWidget* parent, const QString& caption, const char* name) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setEnabled(false);
  return button;
}

QAction* LaterAction(QWidget* owner, const char* caption, const char* name) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setEnabled(false);
  // The owner both parents the action and lists it among its actions.
  owner->addAction(action);
  return action;
}

QToolButton* LaterToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // The icon comes from the parent's style, so parent must not be null.
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(hint);
  // The button shows only an icon, so the hint also serves as its accessible name.
  button->setAccessibleName(hint);
  button->setEnabled(false);
  return button;
}

QToolButton* GuidelinesButton(QWidget* parent, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText("Guidelines");
  button->setCheckable(true);
  return button;
}

QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

QTableWidget* Grid(QWidget* parent, const QStringList& headers, const char* name) {
  auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(headers);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Columns default to 90 pixels and the first one is 125.
  grid->horizontalHeader()->setDefaultSectionSize(90);
  grid->setColumnWidth(0, 125);
  return grid;
}

void SetTextGrey(QComboBox* box, bool grey) {
  QPalette palette = box->palette();
  // Turning grey off restores the style's standard button-text colour, not the box's earlier
  // palette. The same colour is used for both roles.
  const QColor text = grey ? QColor(Qt::gray) : box->style()->standardPalette().color(QPalette::ButtonText);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Text, text);
  box->setPalette(palette);
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  ok = new QPushButton("OK", dialog);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", dialog);
  cancel->setObjectName("CancelBtn");
  // Only Cancel is connected here; the caller connects OK.
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

namespace {

// Keeps two buttons either side of their panel's centre.
class CentreOnResize : public QObject {
 public:
  CentreOnResize(QWidget* panel, QPushButton* left, QPushButton* right)
      : QObject(panel), panel_(panel), left_(left), right_(right) {
    // Parented to the panel, so the filter is deleted along with it.
    panel->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Places the buttons 4 pixels either side of the centre. For example, a 300-wide panel with
    // 80-wide buttons puts OK at x=66 and Cancel at x=154.
    if (watched == panel_ && event->type() == QEvent::Resize) {
      const int centre = panel_->width() / 2;
      const int top = (panel_->height() - left_->sizeHint().height()) / 2;
      left_->resize(left_->sizeHint());
      right_->resize(right_->sizeHint());
      left_->move(centre - 4 - left_->width(), top);
      right_->move(centre + 4, top);
    }
    // Returns false, so the panel still receives its own resize.
    return false;
  }

 private:
  QWidget* panel_;
  QPushButton* left_;
  QPushButton* right_;
};

}  // namespace

QWidget* CentredOkCancelPanel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* panel = new QWidget(dialog);
  panel->setObjectName("Panel1");
  // The buttons are placed by hand without a layout, so the panel's height is fixed.
  panel->setFixedHeight(40);
  ok = new QPushButton("Ok", panel);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", panel);
  cancel->setObjectName("CancelBtn");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  new CentreOnResize(panel, ok, cancel);
  return panel;
}

}  // namespace pagecontrols

}  // namespace lexi
