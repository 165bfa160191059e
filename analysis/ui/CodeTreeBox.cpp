/*
 * A combo box whose drop-down is a tree of categories and codes, built over a four-column item
 * model instead of the usual flat list. SetCodes rebuilds the model with Row, which recurses
 * through each item's children. ChooseItem turns a tree index into the box's edit text and emits
 * CodeChosen. The event filter on the tree and its viewport sends clicks and Return to ChooseItem,
 * so the combo box's own top-level row choice never happens. After a choice the current index
 * stays -1, and the displayed text exists only in the read-only line edit.
 */
#include "analysis/ui/CodeTreeBox.h"

#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

#include "analysis/HitCoding.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace code_tree_box {

// Data role on each name cell that tells a category from a code; ChooseItem reads it to decide
// whether to descend to a first child.
constexpr int kIsCategory = Qt::UserRole + 1;

// Builds one model row: a name cell with folder or file icon, category flag and optional tooltip,
// then three plain text cells. Children are appended under the name cell, so nesting in the tree
// follows item.Children at any depth.
QList<QStandardItem*> Row(const CodeItem& item) {
  QStyle* style = QApplication::style();
  auto* name = new QStandardItem(ToQString(item.Name));
  name->setIcon(style->standardIcon(item.IsCategory ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
  name->setData(item.IsCategory, kIsCategory);
  name->setEditable(false);
  QList<QStandardItem*> row{name};
  // Fills columns 1 to 3 in this order, matching the four columns the model is created with.
  for (const std::string* text : {&item.Description, &item.Text3, &item.Text4}) {
    auto* cell = new QStandardItem(ToQString(*text));
    cell->setEditable(false);
    row.append(cell);
  }
  if (!item.Description.empty()) name->setToolTip(ToQString(item.Description));
  for (const CodeItem& child : item.Children) name->appendRow(Row(child));
  return row;
}

}  // namespace code_tree_box

CodeTreeBox::CodeTreeBox(QWidget* parent)
    : QComboBox(parent), model_(new QStandardItemModel(0, 4, this)), tree_(new QTreeView) {
  // Editable so the box can show text that is no row's text; read-only so the user cannot type a
  // code.
  setEditable(true);
  // The box shows the chosen code; Enter must not add it as a row.
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setReadOnly(true);
  setModel(model_);
  setView(tree_);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Mouse releases arrive on the viewport and keys on the tree itself, so both need the filter.
  tree_->viewport()->installEventFilter(this);
  tree_->installEventFilter(this);
  setEditText({});
}

void CodeTreeBox::SetCodes(const std::vector<CodeItem>& codes) {
  // Blocks the box's signals while rows are removed and re-added.
  const QSignalBlocker block(this);
  model_->removeRows(0, model_->rowCount());
  for (const CodeItem& item : codes) model_->appendRow(code_tree_box::Row(item));
  tree_->expandAll();
  setCurrentIndex(-1);
  setEditText({});
}

void CodeTreeBox::ChooseItem(const QModelIndex& index) {
  if (!index.isValid()) return;
  // A click on any column counts as the row's name cell.
  QModelIndex item = index.siblingAtColumn(0);
  if (item.data(code_tree_box::kIsCategory).toBool()) {
    if (model_->rowCount(item) == 0) return;  // a category without codes
    // A category stands for its first child; if that child is also a category it is not descended
    // further. Example: category "A" with codes "x" and "y" shows "x".
    item = model_->index(0, 0, item);
  }
  // No top-level row is the box's current item: it shows the code alone.
  setCurrentIndex(-1);
  // The text comes from the display role of the chosen name cell.
  setEditText(ToQString(CodeOfBoxText(FromQString(item.data().toString()))));
  emit CodeChosen();
}

void CodeTreeBox::showPopup() {
  tree_->expandAll();
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  QComboBox::showPopup();
  // Widens the tree after showing to the larger of the box width and the header's total length, so
  // all four content-sized columns fit.
  tree_->setMinimumWidth(std::max(width(), tree_->header()->length()));
}

bool CodeTreeBox::eventFilter(QObject* watched, QEvent* event) {
  // A click or Return in the drop-down chooses the tree item (the box's own
  // handling would take a row of the top level).
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QModelIndex at = tree_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (at.isValid() && tree_->visualRect(at).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      hidePopup();
      ChooseItem(at);
    }
    // Every release on the viewport is consumed, even outside an item, so the combo box never
    // picks a top-level row.
    return true;
  }
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QModelIndex at = tree_->currentIndex();
      hidePopup();
      // With no valid current index the popup closes and ChooseItem leaves the box unchanged.
      ChooseItem(at);
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace lexi
