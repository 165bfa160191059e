#pragma once
// `TEditCatDlg` ("Edit Category"): a category's name, its description and
// its unbreakable mark, for the dictionary page's "E&dit". The name is
// typed in upper case unless the analysis is case sensitive, and never
// takes "(", ")" or "=", which would make it an entry or break the
// information file's keys.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace lexi {

class TEditCatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditCatDlg(QWidget* parent = nullptr);

  // Fills the fields (cp1252; the description's lines end in CRLF).
  void Prepare(const std::string& name, const std::string& description, bool locked, bool caseSensitive);
  std::string Name() const;
  std::string Description() const;

  QLineEdit* CatName = nullptr;
  QPlainTextEdit* CatDesc = nullptr;
  QCheckBox* isLocked = nullptr;  // "Unbreakable"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void CatNameEdited();
  bool upper_ = true;
};

}  // namespace lexi
