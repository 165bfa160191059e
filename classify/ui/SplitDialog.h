#pragma once
// "Test database": the external data file a model is tested on, with its
// text field and its class field. Created with the classification dialog,
// so the choice persists while that is open.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

namespace lexi {

class UiServices;

class TSplitDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 610;

  // dataFileName: the current data file (the file choice starts in its
  // folder); textVariable and classVariable are preselected when the chosen
  // table has them.
  TSplitDlg(UiServices& ui, std::filesystem::path dataFileName, std::string textVariable, std::string classVariable,
            QWidget* parent = nullptr);

  QLineEdit* FileName = nullptr;   // the chosen table (read-only)
  QComboBox* TextList = nullptr;   // "Text:"
  QComboBox* ClassList = nullptr;  // "Class:"
  QPushButton* BrowseBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // The file choice; false when it was cancelled or the table could not be
  // read (the previous choice then stays).
  bool Browse();
  const std::filesystem::path& Table() const { return table_; }
  // A choice kept from an earlier opening: the lists are filled from the
  // table, the saved names preselected where it still has them. False (the
  // dialog unchanged) when the table is gone, or does not open (reported).
  bool Restore(const std::filesystem::path& table, const std::string& textField, const std::string& classField);
  std::string TextField() const;
  std::string ClassField() const;
  void UpdateOk();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Reads the table's fields and fills the lists; false (reported) when it
  // cannot be read.
  bool UseTable(const std::filesystem::path& table, const std::string& textField, const std::string& classField);

  UiServices& ui_;
  std::filesystem::path dataFileName_;
  std::string textVariable_, classVariable_;
  std::filesystem::path table_;
};

}  // namespace lexi
