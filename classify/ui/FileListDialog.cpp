/*
 * Builds the File list dialog. It has a folder tree over the file system, the current folder's
 * files filtered by the chosen mask, and the list of chosen full paths. Each change of folder,
 * mask or chosen list, and each show, refills the file box through FilesToOffer, which also
 * receives the chosen list. Box items display the file name but keep the full path under
 * Qt::UserRole. Add copies those full paths to the chosen list and Delete removes selected
 * entries; each button is enabled only while its source list has a selection.
 */
#include "classify/ui/FileListDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "classify/ClassificationDialogRules.h"

namespace lexi {

namespace file_list_dialog_impl {

// Paths cross between Qt and std::filesystem through std::string, which QString::fromStdString
// reads as UTF-8.
QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
std::filesystem::path PathOf(const QString& s) { return std::filesystem::path(s.toStdString()); }

QListWidget* MultiList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  // Extended selection lets Add and Delete act on several items at once.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return list;
}

}  // namespace file_list_dialog_impl

TFileListDlg::TFileListDlg(QWidget* parent) : QDialog(parent) {
  namespace impl = file_list_dialog_impl;
  setWindowTitle("File list");
  setObjectName("FileListDlg");
  folders_ = new QFileSystemModel(this);
  // Only directories and drives are listed, without . and .., so the tree never shows files.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // The model only loads entries below its root path, so "/" makes the whole tree reachable.
  folders_->setRootPath("/");
  FolderTree = new QTreeView(this);
  FolderTree->setObjectName("FolderTree");
  FolderTree->setModel(folders_);
  FolderTree->setRootIndex(folders_->index("/"));
  // Only column 0, the name, stays visible; the model's other columns are hidden.
  for (int c = 1; c < folders_->columnCount(); ++c) FolderTree->hideColumn(c);
  FolderTree->header()->hide();
  FileBox = impl::MultiList(this, "FileBox");
  MaskBox = new QComboBox(this);
  MaskBox->setObjectName("MaskBox");
  for (const std::string& mask : FileListMasks()) MaskBox->addItem(QString::fromStdString(mask));
  FileList = impl::MultiList(this, "FileList");
  AddBtn = new QPushButton("Add", this);
  AddBtn->setObjectName("AddBtn");
  DeleteBtn = new QPushButton("Delete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  AddText = new QLabel(
      "Select the file(s) you want to classify, then click the Add button to add those files to the list.  ", this);
  AddText->setWordWrap(true);
  DeleteText = new QLabel("To remove files from this list, select them and click the Delete button.", this);
  DeleteText->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);

  auto* grid = new QGridLayout;
  // The tree spans rows 0–1 beside the file box and the mask, and the chosen list spans both
  // columns in row 3. Rows 0 and 3 take the extra height.
  grid->addWidget(FolderTree, 0, 0, 2, 1);
  grid->addWidget(FileBox, 0, 1);
  grid->addWidget(MaskBox, 1, 1);
  grid->addWidget(AddText, 2, 0);
  grid->addWidget(AddBtn, 2, 1, Qt::AlignLeft);
  grid->addWidget(FileList, 3, 0, 1, 2);
  grid->addWidget(DeleteText, 4, 0);
  grid->addWidget(DeleteBtn, 4, 1, Qt::AlignLeft);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(AddBtn, &QPushButton::clicked, this, &TFileListDlg::AddClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TFileListDlg::DeleteClick);
  connect(MaskBox, &QComboBox::currentIndexChanged, this, [this] { RefillFileBox(); });
  connect(FileBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(FileList, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // The tree's current item, not its selection, sets the folder; an invalid index is ignored.
  connect(FolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) SetFolder(impl::PathOf(folders_->filePath(current)));
          });
  setTabOrder(FolderTree, FileBox);
  setTabOrder(FileBox, MaskBox);
  setTabOrder(MaskBox, AddBtn);
  setTabOrder(AddBtn, FileList);
  setTabOrder(FileList, DeleteBtn);
  // folder_ starts empty, so this always takes effect and fills the box for the home folder.
  SetFolder(impl::PathOf(QDir::homePath()));
  resize(640, 520);
}

void TFileListDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The box is refilled on every show, so it reflects the folder and the chosen list as they are
  // at that moment.
  RefillFileBox();
}

void TFileListDlg::SetFolder(const std::filesystem::path& folder) {
  // folder_ is set before setCurrentIndex below. The currentChanged that call triggers comes back
  // here with the same path and stops, so the box is not refilled twice.
  if (folder == folder_) return;
  folder_ = folder;
  const QModelIndex at = folders_->index(file_list_dialog_impl::PathText(folder));
  // If the model gives no index for the path, folder_ still changes; only the tree's current item
  // stays as it was.
  if (at.isValid() && FolderTree->currentIndex() != at) {
    FolderTree->setCurrentIndex(at);
    FolderTree->scrollTo(at);
  }
  RefillFileBox();
}

void TFileListDlg::SetFiles(const std::vector<std::filesystem::path>& files) {
  // This replaces the chosen list, then refills the box against it.
  FileList->clear();
  for (const std::filesystem::path& f : files) FileList->addItem(file_list_dialog_impl::PathText(f));
  RefillFileBox();
}

std::vector<std::filesystem::path> TFileListDlg::Files() const {
  std::vector<std::filesystem::path> files;
  // FileList's item texts are the only store of the chosen paths.
  for (int i = 0; i < FileList->count(); ++i) files.push_back(file_list_dialog_impl::PathOf(FileList->item(i)->text()));
  return files;
}

void TFileListDlg::RefillFileBox() {
  FileBox->clear();
  for (const std::filesystem::path& f : FilesToOffer(folder_, MaskBox->currentText().toStdString(), Files())) {
    auto* item = new QListWidgetItem(QString::fromStdString(f.filename().string()), FileBox);
    // The full path lives in the item's data, because the text holds only the file name.
    item->setData(Qt::UserRole, file_list_dialog_impl::PathText(f));
  }
  UpdateButtons();
}

void TFileListDlg::AddClick() {
  // The full paths from UserRole are appended in selection order.
  for (QListWidgetItem* item : FileBox->selectedItems()) FileList->addItem(item->data(Qt::UserRole).toString());
  RefillFileBox();
}

void TFileListDlg::DeleteClick() {
  // Deleting an item removes it from its QListWidget. selectedItems() returned a separate list, so
  // the loop is not disturbed.
  for (QListWidgetItem* item : FileList->selectedItems()) delete item;
  RefillFileBox();
}

void TFileListDlg::UpdateButtons() {
  AddBtn->setEnabled(!FileBox->selectedItems().isEmpty());
  DeleteBtn->setEnabled(!FileList->selectedItems().isEmpty());
}

}  // namespace lexi
