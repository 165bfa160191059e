#pragma once
// `TDragDictDlg` ("Drag and drop dictionary editor"): rows of a word grid
// are moved onto a copy of the category tree (by "Move to list" or by
// dragging them onto an item), collected with their steps so that each move
// can be undone, and written to the dictionary and the exclusion list at OK.
// The window is made once with the main window, shown modelessly on top of
// it, and keeps its placement in the placement file.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/GridSource.h"
#include "engine/UiServices.h"
#include "mainwin/DragDictEditor.h"

namespace lexi {

class CategoryTreeEditor;
class DragDictGridModel;
class MainSession;
class OutlineView;

class TDragDictDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 450;
  // The sources of `LoadWhat`, by index.
  enum Source { AllWords, IncludedWords, LeftoverWords, Phrases, DictionaryFile, BestKeywords, SavedGrid };
  static constexpr const char* kNoBestKeywords = "Open the classification dialog to see its best keywords.";

  // What the editor reads of the main window and asks of it. Hooks left
  // empty leave their commands disabled.
  struct Host {
    MainSession* Session = nullptr;
    CategoryTreeEditor* Editor = nullptr;
    // The index of the main window's `Show` box, and setting it with
    // `TForm1.ShowChange` run.
    std::function<int()> ShowIndex;
    std::function<void(int)> SetShow;
    std::function<const QTableView*()> WordGrid;
    std::function<const QTableView*()> PhraseGrid;
    // The feature grid of the classification dialog while it is open (its
    // keywords with their best class and statistics), else nothing.
    std::function<const QTableView*()> BestKeywordsGrid;
    // `TForm1.FindPhrasesBtnClick` (the "Phrases" source).
    std::function<void()> FindPhrases;
    // The key-word-in-context dialog on the main window's page 4 with the
    // word (the "Leftover" list, else "User defined").
    std::function<void(const std::string&)> KeywordInContext;
    // `TForm1.Categories1Click` with `AddCat` as sender.
    std::function<void()> AddWords;
    // The exclusion list as it now stands, for the main window's list box.
    std::function<void(const std::vector<std::string>&)> ExclusionListChanged;
    // The placement file (".CFG" in the settings folder).
    std::filesystem::path PlacementFile;
    // The definitions window: the description of the tree's selected
    // category (its path and description) and the word of the grid's
    // selected row.
    std::function<void(const std::string&, const std::string&)> CategoryDefinition;
    std::function<void(const std::string&)> WordDefinition;
  };

  TDragDictDlg(UiServices& ui, Host host, QWidget* parent);
  ~TDragDictDlg() override;

  // ---- Controls ----
  OutlineView* AllCat = nullptr;
  QTableView* WGrid = nullptr;
  QComboBox* LoadWhat = nullptr;
  QToolButton* UndoBtn = nullptr;
  QToolButton* MoveToDict = nullptr;
  QToolButton* AddCat = nullptr;
  QPushButton* BitBtn2 = nullptr;  // "OK"
  QPushButton* BitBtn3 = nullptr;  // "Cancel"
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel = nullptr;  // the status bar's one panel
  QSplitter* Splitter1 = nullptr;
  QMenu* GridPopup = nullptr;
  QAction* KwicItem = nullptr;  // "Keyword in context"
  DragDictGridModel* Grid() const { return model_; }

  PendingAssignments PendingAssignmentsList;

  // `TDragDictDlg.LoadDict`: the tree from the dictionary named in ChangeL.
  void LoadDict();
  // `TDragDictDlg.LoadGrid`: the tree reloaded, then the source's rows that
  // are no category name.
  void LoadGrid(const GridSource& source);
  void LoadGrid(const QTableView& view);
  // The source box set without running its change.
  void SetSource(int index);
  void LoadWhatChange(int index);
  void MoveToDictClick();
  void UndoBtnClick();
  // OK.
  void BitBtn7Click();
  // Cancel and closing: false when the user keeps the window.
  bool MayClose();
  // The selected tree item's description in the status bar.
  void ShowDescription();
  void KeywordInContextClick();
  void AddCatClick();
  // A drop of grid rows at a point of the tree's rows area: the item there
  // becomes selected and the rows move to it. False when no item is there.
  bool DropOnTree(const QPoint& at);
  // The drag's hover at a point of the tree's rows area: true (and the item
  // selected, its description shown) when an item lies there.
  bool DragOverTree(const QPoint& at);

 protected:
  bool event(QEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void PlaceButtons();
  void RestorePlacement(QWidget* mainWindow);
  void SavePlacement();
  void FitColumns();
  void RefreshHint();
  void LoadDictionarySource();
  std::optional<std::filesystem::path> ChooseSourceFile(const char* filter);
  void LoadSavedGrid();
  std::vector<int> SelectedRows() const;
  DragTarget SelectedTarget() const;
  UiServices& ui_;
  Host host_;
  DragDictGridModel* model_ = nullptr;
  std::vector<DragTreeItem> items_;
  // The services' window for boxes from before the editor was shown.
  void GiveBoxesBack();
  QPointer<QWidget> boxesParent_;
  bool fitOnShow_ = false;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  // The grid's word is to be looked up when the event loop comes back.
  bool definitionPending_ = false;
};

}  // namespace lexi
