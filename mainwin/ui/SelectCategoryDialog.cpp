/*
 * Lets the user pick one target category from its own tree copy, read from the dictionary file
 * named in the options. Activate runs from exec before each showing. It applies the main tree's
 * look, reloads choices_ when the session flags a reload or the tree is empty, and reselects the
 * session's ChosenCategory. OK stays disabled until a row is selected. OkClick writes the selected
 * item's full path back to the session and accepts.
 */
#include "mainwin/ui/SelectCategoryDialog.h"

#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "engine/UiHelpers.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/CategoryTreeLook.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/PageControls.h"
#include "platform/TextFile.h"

namespace lexi {

TSelectCategoryDlg::TSelectCategoryDlg(MainSession& session, QWidget* parent) : QDialog(parent), s_(session) {
  setObjectName("SelectCategoryDlg");
  setWindowTitle("Select category");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Move words to the following category:", this);
  CatTree = new QTreeView(this);
  model_ = ShowCopyTree(CatTree, "CatTree", choices_, false);
  TreeMenu = new QMenu(CatTree);
  TreeMenu->setObjectName("TreeMenu");
  connect(TreeMenu->addAction("Expand all"), &QAction::triggered, CatTree, &QTreeView::expandAll);
  connect(TreeMenu->addAction("Collapse All"), &QAction::triggered, CatTree, &QTreeView::collapseAll);
  CatTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CatTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { TreeMenu->popup(CatTree->viewport()->mapToGlobal(at)); });
  layout->addWidget(Label1);
  layout->addWidget(CatTree, 1);
  layout->addWidget(pagecontrols::CentredOkCancelPanel(this, OkBtn, CancelBtn));
  connect(OkBtn, &QPushButton::clicked, this, &TSelectCategoryDlg::OkClick);
  connect(CatTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TSelectCategoryDlg::SelectionChanged);
  connect(CatTree, &QTreeView::clicked, this, &TSelectCategoryDlg::SelectionChanged);
  resize(320, 380);
}

TSelectCategoryDlg::~TSelectCategoryDlg() = default;

bool TSelectCategoryDlg::Activate() {
  if (TreeFont) CatTree->setFont(TreeFont());
  // A height of 0: the main tree keeps the style's own, and so does this.
  if (TreeLineHeight && TreeLineHeight() > 0) SetTreeLineHeight(CatTree, TreeLineHeight());
  // The reload flag is cleared only after a successful read, so a failed read is tried again on
  // the next activation.
  if (s_.CategoryChoiceReload || choices_.Empty()) {
    const std::filesystem::path file = StoredPathFile(s_.Options.ChangeL);
    try {
      LoadCategoryChoices(choices_, ReadTextLines(file), file.string());
    } catch (const std::exception& e) {
      ShowErrorBox(s_.Ui, e.what());
      return false;
    }
    CatTree->expandAll();
    s_.CategoryChoiceReload = false;
  }
  // Any previous selection is dropped first, so an empty ChosenCategory, or a path no longer in
  // the tree, leaves nothing selected.
  CatTree->clearSelection();
  CatTree->setCurrentIndex({});
  if (CategoryItem* last = s_.ChosenCategory.empty() ? nullptr : choices_.FindByPath(s_.ChosenCategory)) {
    const QModelIndex index = model_->IndexOf(last);
    CatTree->setCurrentIndex(index);
    CatTree->scrollTo(index);
  }
  // Sets OK's enabled state to match the selection as it now stands.
  SelectionChanged();
  return true;
}

int TSelectCategoryDlg::exec() {
  if (!Activate()) return QDialog::Rejected;
  return QDialog::exec();
}

void TSelectCategoryDlg::SelectionChanged() {
  OkBtn->setEnabled(CatTree->selectionModel()->hasSelection());
}

void TSelectCategoryDlg::OkClick() {
  const QModelIndexList rows = CatTree->selectionModel()->selectedIndexes();
  // Takes the first selected index; an index with no item leaves the dialog open.
  CategoryItem* item = rows.isEmpty() ? nullptr : model_->ItemOf(rows.front());
  if (!item) return;
  s_.ChosenCategory = item->FullPath();
  accept();
}

}  // namespace lexi
