#pragma once
// Page 0, "Dictionaries": the dictionary files and their options above the
// dictionary viewer, with the viewer's commands. The page lays out its
// controls on construction; Attach wires it to the session: the category
// tree view over the session's tree, the file commands (DictionaryCommands),
// the viewer's states and the dictionary's locks (DictionaryPageRules).
// Commands whose windows come later are shown disabled.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "mainwin/DictionaryCommands.h"
#include "mainwin/DictionaryPageRules.h"

namespace lexi {

class CategoryTreeEditing;
class CategoryTreeModel;
class TNewWord;
class DictInfoDialog;
class MainSession;
class OptionsBinder;
class OptionsPage;

class DictionariesPage : public QWidget {
  Q_OBJECT
 public:
  explicit DictionariesPage(QWidget* parent = nullptr);
  ~DictionariesPage() override;

  QGroupBox* DictionariesGroup = nullptr;  // "Dictionaries"
  QCheckBox* ExclusionActive = nullptr;
  QLineEdit* ExclusionL = nullptr;
  QToolButton* OpenExclusionL = nullptr;  // "Browse disk for exclusion list"
  QToolButton* NewExlcusion = nullptr;    // "Create a new exclusion list"
  QToolButton* SpeedButton1 = nullptr;    // "Undo all changes to the exclusion list"
  QCheckBox* SubstitutionActive = nullptr;
  QLineEdit* ChangeL = nullptr;
  QToolButton* OpenInclusionL = nullptr;  // "Browse disk for categorization dictionary"
  QToolButton* NewInclusion = nullptr;    // "Create a new categorization dictionary"
  QToolButton* SpeedButton2 = nullptr;    // "Undo all changes to the categorization dictionary"
  QLabel* LevelLabel = nullptr;           // "Level:"
  QComboBox* AsShown = nullptr;
  QSpinBox* IncludeLevel = nullptr;
  QCheckBox* Collapse = nullptr;
  QCheckBox* CatOnly = nullptr;
  QCheckBox* StemmingActive = nullptr;
  QComboBox* StemmingList = nullptr;
  QPushButton* EditStemming = nullptr;    // "Review"
  QCheckBox* isMonitorCB = nullptr;
  QCheckBox* PreprocessingActive = nullptr;
  QComboBox* PreprocessingList = nullptr;
  QToolButton* NewPreprocessingBtn = nullptr;     // "Add a preprocessing module"
  QToolButton* EditPreprocessingBtn = nullptr;    // "Edit module properties"
  QToolButton* DeletePreprocessingBtn = nullptr;  // "Delete current preprocessing module"

  QGroupBox* ViewerGroup = nullptr;       // "Dictionary viewer"
  QTabWidget* DictNotebook = nullptr;     // "Exclusion list", "Categorization dictionary"
  QListWidget* EListBox = nullptr;
  QTreeView* ListBox = nullptr;           // the category tree
  QPushButton* RemoveBtn = nullptr;       // "&Remove"
  QPushButton* AddBtn = nullptr;          // "&Add"
  QPushButton* DescribeBtn = nullptr;     // "&Options"
  QPushButton* EditDictBtn = nullptr;     // "E&dit"
  QPushButton* SuggestBtn = nullptr;      // "&Suggest"
  QPushButton* SortBtn = nullptr;         // "Sort"
  QPushButton* XmlBtn = nullptr;          // "To XML"
  QPushButton* MergeBtn = nullptr;        // "Merge"
  QPushButton* PrintBtn = nullptr;        // "Print"
  QCheckBox* DragDrop = nullptr;
  QCheckBox* CanSelect = nullptr;
  QCheckBox* Overlap = nullptr;
  QCheckBox* ViewDef = nullptr;
  QPushButton* MaxButton = nullptr;       // "Maximize"
  QPushButton* ReduceButton = nullptr;    // "Reduce"
  QPushButton* TempButton = nullptr;      // hidden: saves the dictionary information
  QMenu* ListBoxPopup = nullptr;         // the tree's popup menu (`ExpandPopup`)
  QAction* Expandall1 = nullptr;         // "&Expand all"
  QAction* Collapseall1 = nullptr;       // "&Collapse all"
  QAction* CheckAll = nullptr;           // "&Select all"
  QAction* UncheckAll = nullptr;         // "&Unselect all"
  QAction* SelectSeparator = nullptr;
  QMenu* PopupAddMenu = nullptr;         // "Add"
  QAction* Words2 = nullptr;             // "Words..."
  QAction* Categories2 = nullptr;        // "Categories..."
  QAction* Rules2 = nullptr;             // "Rules..."
  QAction* Edit1 = nullptr;              // "Edit..."
  QAction* Remove1 = nullptr;            // "Remove"
  QMenu* UnbreakableMenu = nullptr;      // "Unbreakable"
  QAction* LockOn = nullptr;             // "Yes"
  QAction* LockOff = nullptr;            // "No"
  QAction* Moveto1 = nullptr;            // "Move to..."
  QMenu* FontMenu = nullptr;             // "Font"
  QAction* FontSizes[5] = {};            // "Smaller" ... "Larger"
  QAction* Keywordincontext2 = nullptr;  // "Keyword-in-context"
  QMenu* AddMenu = nullptr;              // the "&Add" button's menu
  QAction* Words1 = nullptr;             // "Words / Phrases..."
  QAction* Categories1 = nullptr;        // "Categories..."
  QAction* RuleEdBtn = nullptr;          // "Rules..."

  QMenu* SuggestMenu = nullptr;
  QAction* Basic1 = nullptr;              // "&Basic..."
  QAction* Advanced1 = nullptr;           // "&Advanced..."

  // What the page asks of the main window.
  struct Hooks {
    std::function<void(bool)> SetBottomPanelVisible;
    // `TForm1.NotebookPageChanged` with page 0.
    std::function<void()> RefreshPage;
    // The exclusion list's new-words dialog.
    TNewWord* NewWord = nullptr;
    // The tree's "Keyword-in-context" on an entry's word.
    std::function<void(const std::string&)> KeywordInContext;
  };
  // Wires the page to the session (once, after the options are bound).
  void Attach(MainSession& session, OptionsBinder& binder, OptionsPage* optionsPage, Hooks hooks);

  // The session goes: the page no longer acts on it.
  void Detach();

  DictionaryCommands& Commands() { return *commands_; }
  CategoryTreeModel* TreeModel() const { return model_; }
  DictInfoDialog* DictInfo() const { return dictInfo_; }
  // The tree's editing commands, drag and drop and fonts.
  CategoryTreeEditing& Editing() { return *editing_; }
  // The states last given to the viewer's commands.
  const ViewerStates& Viewer() const { return viewer_; }
  const Hooks& PageHooks() const { return hooks_; }
  // The option controls show the session's options again.
  void ShowOptions();

  // The viewer's page handlers.
  void ShowExclusionClick();
  void ShowInclusionClick();
  void DictNotebookPageChanged(int page);
  // `TDictInfo.LockComponents`: the locks on the option controls and the
  // viewer's commands of the page shown.
  void LockComponents();
  // The common option handler for a change of the tree's checks or
  // expansion.
  void TreeOptionChanged(OptionControl control);
  // `EListBox` shows the session's exclusion list.
  void ShowExclusionWords();
  // Both "Maximize" and "Reduce".
  void MaxButtonClick();
  bool ViewerMaximised() const { return maximised_; }
  void DescribeBtnClick();
  void SuggestBtnClick();
  void Advanced1Click();
  // The path edits got or lost the focus.
  void ChangeLEnter();
  void ChangeLExit();
  void ExclusionLExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void BuildTreeMenus();
  ViewerInput Input() const;
  void ApplyViewerStates(const ViewerStates& states);
  // The view shows the tree's expanded items expanded.
  void ExpandAsTree();

  MainSession* session_ = nullptr;
  OptionsBinder* binder_ = nullptr;
  OptionsPage* optionsPage_ = nullptr;
  Hooks hooks_;
  CategoryTreeModel* model_ = nullptr;
  DictInfoDialog* dictInfo_ = nullptr;
  std::unique_ptr<DictionaryCommands> commands_;
  CategoryTreeEditing* editing_ = nullptr;
  ViewerStates viewer_;
  bool maximised_ = false;
};

}  // namespace lexi
