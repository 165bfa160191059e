#pragma once
// "File list": the document files to classify, picked from folders through
// a file mask. Created with the classification dialog, so its list
// persists while that is open.
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <vector>

namespace lexi {

class TFileListDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFileListDlg(QWidget* parent = nullptr);

  QTreeView* FolderTree = nullptr;  // folders from the root, the home folder selected
  QListWidget* FileBox = nullptr;   // the folder's files through the mask (multi-select)
  QComboBox* MaskBox = nullptr;
  QListWidget* FileList = nullptr;  // the chosen files, full paths (multi-select)
  QPushButton* AddBtn = nullptr;    // "Add"
  QPushButton* DeleteBtn = nullptr; // "Delete"
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* AddText = nullptr;
  QLabel* DeleteText = nullptr;

  // The caller's list shown for editing, and the list chosen.
  void SetFiles(const std::vector<std::filesystem::path>& files);
  std::vector<std::filesystem::path> Files() const;
  // The folder whose files the file box shows.
  void SetFolder(const std::filesystem::path& folder);
  const std::filesystem::path& Folder() const { return folder_; }

  // The file box: the folder's files through the mask, less those chosen.
  void RefillFileBox();
  void AddClick();
  void DeleteClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();
  QFileSystemModel* folders_ = nullptr;
  std::filesystem::path folder_;
};

}  // namespace lexi
