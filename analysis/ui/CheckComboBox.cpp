/*
 * Keeps the check states in its own item model and mirrors them into the read-only line edit as
 * bracketed text whenever an item changes. The event filter catches clicks on the list's viewport
 * and toggles the row instead of selecting it, so the list stays open. Each toggle raises the
 * model's itemChanged, which refreshes the text and emits CheckedChanged. SetItems blocks the
 * model's signals while it rebuilds, so it refreshes the text itself.
 */
#include "analysis/ui/CheckComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>

#include "engine/ui/QtText.h"

namespace lexi {

CheckComboBox::CheckComboBox(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this)) {
  setModel(model_);
  // Making the box editable with a read-only line edit lets it show the checked list instead of
  // the current item's text.
  setEditable(true);
  lineEdit()->setReadOnly(true);
  // The filter sits on the viewport because mouse releases go there, not to the view itself.
  view()->viewport()->installEventFilter(this);
  connect(model_, &QStandardItemModel::itemChanged, this, [this] {
    ShowText();
    emit CheckedChanged();
  });
  ShowText();
}

void CheckComboBox::SetItems(const std::vector<std::string>& items) {
  const QSignalBlocker block(model_);
  model_->clear();
  for (const std::string& text : items) {
    auto* item = new QStandardItem(ToQString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    model_->appendRow(item);
  }
  ShowText();
}

std::vector<std::string> CheckComboBox::Items() const {
  std::vector<std::string> out;
  for (int r = 0; r < model_->rowCount(); ++r) out.push_back(FromQString(model_->item(r)->text()));
  return out;
}

bool CheckComboBox::IsChecked(int row) const {
  const QStandardItem* item = model_->item(row);
  return item && item->checkState() == Qt::Checked;
}

void CheckComboBox::SetChecked(int row, bool checked) {
  if (QStandardItem* item = model_->item(row)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int CheckComboBox::CheckedCount() const {
  int n = 0;
  for (int r = 0; r < model_->rowCount(); ++r) n += IsChecked(r) ? 1 : 0;
  return n;
}

std::vector<std::string> CheckComboBox::CheckedItems() const {
  std::vector<std::string> out;
  for (int r = 0; r < model_->rowCount(); ++r)
    if (IsChecked(r)) out.push_back(FromQString(model_->item(r)->text()));
  return out;
}

QString CheckComboBox::CheckedText() const {
  QStringList checked;
  for (int r = 0; r < model_->rowCount(); ++r)
    if (IsChecked(r)) checked << model_->item(r)->text();
  // For example, rows a, b and c with a and c checked give "[a,c]"; with none checked the text is
  // "[]".
  return "[" + checked.join(",") + "]";
}

void CheckComboBox::SetDropDown(int widthLess, int rowHeight) {
  widthLess_ = widthLess;
  rowHeight_ = rowHeight;
}

void CheckComboBox::showPopup() {
  view()->setMinimumWidth(width() - widthLess_);
  view()->setMaximumWidth(width() - widthLess_);
  if (rowHeight_ > 0) {
    // Every item gets a visible row, so the list shows without scrolling; max(1, …) keeps an empty
    // box at one row.
    setMaxVisibleItems(std::max(1, count()));
    for (int r = 0; r < count(); ++r) model_->item(r)->setSizeHint(QSize(0, rowHeight_));
  }
  QComboBox::showPopup();
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event) {
  // A click in the list ticks or unticks its item and keeps the list open.
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QModelIndex at = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (at.isValid()) SetChecked(at.row(), !IsChecked(at.row()));
    // True is returned for clicks outside any item as well, so the combo box never closes the list
    // on a release.
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

void CheckComboBox::ShowText() { lineEdit()->setText(CheckedText()); }

}  // namespace lexi
