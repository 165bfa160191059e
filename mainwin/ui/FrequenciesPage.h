#pragma once
// Page 2, "&Frequencies": the tool panel above the frequency table
// `WordGrid` and the word menu (`PopupMenu1`), which is also the table's
// popup menu. The page lays its controls out; the main window runs their
// commands (mainwin/ui/MainWindowFrequencies.cpp). The buttons and menu
// items whose windows come later are shown disabled.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

namespace lexi {

class FrequenciesPage : public QWidget {
  Q_OBJECT
 public:
  explicit FrequenciesPage(QWidget* parent = nullptr);

  QComboBox* Show = nullptr;
  QComboBox* SortWordList = nullptr;
  QPushButton* Button2 = nullptr;       // "Add to / remove from a list"
  QPushButton* TreeButton = nullptr;    // "Display dendrogram of keywords"
  QPushButton* SaveNormsBtn = nullptr;  // "Norm creation or comparison"
  QPushButton* SpeedButton3 = nullptr;  // keyword retrieval "  &Go"
  QToolButton* FGrid = nullptr;         // "Guidelines"
  QPushButton* ExportBtn = nullptr;     // "Export": opens ExportMenu
  QPushButton* SaveWordBtn = nullptr;
  QPushButton* PrintWordBtn = nullptr;
  QTableView* WordGrid = nullptr;

  // The word menu, in its order.
  QMenu* PopupMenu1 = nullptr;
  QAction* ToSubstitutionList = nullptr;  // "To categorization dictionary..."
  QAction* ToRemoveList = nullptr;        // "To exclusion list"
  QAction* DragWordBtn = nullptr;         // "Drag && drop editor..."
  QAction* Remove = nullptr;              // "Remove from categorization list"
  QAction* Temporarilyremove1 = nullptr;  // "Remove temporarily"
  QAction* NotAva = nullptr;              // "Key-Word-In-Context"
  QAction* Coderetrieval1 = nullptr;      // "Keyword retrieval..."

  // The norm menu (`NormPopupMenu`), opened below SaveNormsBtn.
  QMenu* NormPopupMenu = nullptr;
  QAction* SaveNorm = nullptr;            // "Save as a norm file..."
  QAction* SaveFrequencies = nullptr;     // "Save as word frequencies..."
  QAction* CompareNorm = nullptr;         // "Compare to norm file..."
  QAction* CompareFrequencies = nullptr;  // "Compare to word frequencies..."
  QAction* NormSeparator = nullptr;       // before "Remove norm statistics"
  QAction* Removenorms = nullptr;         // "Remove norm statistics"
  // The export menu of ExportBtn.
  QMenu* ExportMenu = nullptr;
  QAction* ExportMatrix = nullptr;  // "Export data matrix..."
  QAction* ExportModel = nullptr;   // "Export categorization model..."

 signals:
  // The word menu is about to open (from Button2 or the table): the
  // window sets its items (`PopupMenu1Popup`).
  void WordMenuOpening();
  // The sort box's list is opening (`SortWordListDropDown`).
  void SortWordListDropDown();
  // The norm menu is about to open (`NormPopupMenuPopup`).
  void NormMenuOpening();

 public:
  // Opens the word menu at a global position.
  void PopUpWordMenu(const QPoint& at);
  // `TForm1.SaveNormsBtnClick`: the norm menu below its button.
  void PopUpNormMenu();
  // Opens the export menu below ExportBtn, at its right edge.
  void PopUpExportMenu();
};

}  // namespace lexi
