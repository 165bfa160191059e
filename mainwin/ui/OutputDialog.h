#pragma once
// `TOutputDlg` ("Output Dialog"): the outputs chosen for the host at Close,
// a check box each with its information label beside it, framed by the
// group "Output to TABULON notebook"; "OK", "Cancel", "&Help". It is the
// window of every check-box choice the services are asked for: built from
// the choice's description, so the report decides the boxes, their labels,
// which are hidden and which can be chosen.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "engine/UiServices.h"

namespace lexi {

class TOutputDlg : public QDialog {
  Q_OBJECT
 public:
  TOutputDlg(const CheckDialog& dialog, const std::vector<CheckChoice>& choices, UiServices& ui,
             QWidget* parent = nullptr);

  // The boxes' states; a hidden box keeps the state it was given.
  std::vector<bool> States() const;

  QGroupBox* GroupBox1 = nullptr;
  std::vector<QCheckBox*> Boxes;  // in the order of the choices
  std::vector<QLabel*> Labels;    // beside each box; nothing for a box without one
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;  // "&Help"; hidden without a help topic

 private:
  UiServices& ui_;
  std::vector<CheckChoice> choices_;
};

}  // namespace lexi
