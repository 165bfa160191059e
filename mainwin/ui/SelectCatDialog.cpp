/*
 * Shows another dictionary's categories as a checkable tree and reports the full paths the user
 * ticked. The tree_ member holds the items, and model_, built by ShowCopyTree over it, presents
 * them to the view. Check changes and expand or collapse events from the view are fed back into
 * tree_ so the two stay in step. LoadCategories fills tree_ before the dialog runs, and
 * CheckedPaths reads the ticks afterwards.
 */
#include "mainwin/ui/SelectCatDialog.h"

#include <QVBoxLayout>

#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryMerge.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/PageControls.h"

namespace lexi {

TSelectCatDlg::TSelectCatDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectCatDlg");
  setWindowTitle("Select categories");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Put a check mark beside the categories to import:", this);
  ToStr = new QTreeView(this);
  model_ = ShowCopyTree(ToStr, "ToStr", tree_, true);
  // Ticking an item with children ticks its whole branch.
  connect(model_, &CategoryTreeModel::CheckChanged, this, [this](CategoryItem* item) { CheckBranch(tree_, item); });
  // The pictures follow the opened and closed items.
  auto expanded = [this](const QModelIndex& index, bool open) {
    // An index the model cannot map to an item is ignored.
    if (CategoryItem* item = model_->ItemOf(index)) tree_.SetExpanded(item, open);
  };
  connect(ToStr, &QTreeView::expanded, this, [expanded](const QModelIndex& i) { expanded(i, true); });
  connect(ToStr, &QTreeView::collapsed, this, [expanded](const QModelIndex& i) { expanded(i, false); });

  PopupMenu1 = new QMenu(ToStr);
  PopupMenu1->setObjectName("PopupMenu1");
  Expandall1 = PopupMenu1->addAction("Expand all");
  Collapseall1 = PopupMenu1->addAction("Collapse All");
  Checkall1 = PopupMenu1->addAction("Check all");
  Uncheckall1 = PopupMenu1->addAction("Uncheck all");
  connect(Expandall1, &QAction::triggered, ToStr, &QTreeView::expandAll);
  connect(Collapseall1, &QAction::triggered, ToStr, &QTreeView::collapseAll);
  connect(Checkall1, &QAction::triggered, this, [this] { SetAllChecked(true); });
  connect(Uncheckall1, &QAction::triggered, this, [this] { SetAllChecked(false); });
  ToStr->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal reports the point in viewport coordinates, so it is mapped from the viewport to
  // place the menu under the mouse.
  connect(ToStr, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ToStr->viewport()->mapToGlobal(at)); });

  layout->addWidget(Label1);
  layout->addWidget(ToStr, 1);
  layout->addWidget(pagecontrols::CentredOkCancelPanel(this, OkBtn, CancelBtn));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  resize(340, 400);
}

TSelectCatDlg::~TSelectCatDlg() = default;

void TSelectCatDlg::LoadCategories(const std::filesystem::path& fileName) {
  // Reads the merge file, keeps only its category lines, and passes the file name on so errors can
  // name it.
  LoadCategories(CategoryLinesOf(ReadMergeLines(fileName)), fileName.string());
}

void TSelectCatDlg::LoadCategories(const std::vector<std::string>& categoryLines, const std::string& fileName) {
  tree_.SetLines(categoryLines, fileName);
  // Both tree_ and the view are expanded, so the stored expanded state matches what is shown.
  tree_.SetAllExpanded(true);
  ToStr->expandAll();
}

std::unordered_set<std::string> TSelectCatDlg::CheckedPaths() const {
  std::unordered_set<std::string> paths;
  // Walks every item in tree order with Next; a ticked parent and each of its ticked children add
  // their own path.
  for (const CategoryItem* it = tree_.First(); it; it = CategoryTree::Next(it))
    if (it->Checked()) paths.insert(it->FullPath());
  return paths;
}

void TSelectCatDlg::SetAllChecked(bool checked) {
  // Sets parents and leaves alike, one item at a time, through tree_ rather than the view.
  for (CategoryItem* it = tree_.First(); it; it = CategoryTree::Next(it)) tree_.SetChecked(it, checked);
}

}  // namespace lexi
