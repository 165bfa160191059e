#pragma once
// The dictionary page's editing of its two lists: the viewer's "&Add",
// "E&dit", "&Remove" and "Sort", the tree's popup menu and its set-up, the
// tree's font sizes, and drag and drop of tree items (while "&Drag && drop
// editing" is ticked). The changes themselves are CategoryTreeEditor's; this
// class asks the user, shows the results and keeps the page's states.
//
// Drag and drop is done on the tree's own mouse events rather than through
// the system's drag machinery: an item only moves within this one tree, and
// the Alt mode is the one held at the last key press (`AltDown`), so the
// user can press and release Alt before dragging and desktops that take
// Alt+drag for moving windows do not get in the way.
#include <QObject>
#include <QPoint>
#include <memory>

#include "mainwin/CategoryTreeEdit.h"

class QKeyEvent;
class QMouseEvent;

namespace lexi {

class DictionariesPage;
class MainSession;
class TChangeToDlg;
class TEditCatDlg;
class TRuleEditor;
class TSelectCategoryDlg;

class CategoryTreeEditing : public QObject {
  Q_OBJECT
 public:
  CategoryTreeEditing(DictionariesPage& page, MainSession& session, QObject* parent = nullptr);
  ~CategoryTreeEditing() override;
  // The session goes: nothing acts on it any more.
  void Detach();

  CategoryTreeEditor& Editor() { return editor_; }
  // The tree's selected item, and whether it is a category (an item
  // without "(" or with children).
  CategoryItem* Selected() const;
  bool SelectedIsCategory() const;

  // The viewer's buttons.
  void AddBtnClick();
  void EditButtonClick();
  void RemoveBtnClick();
  void SortBtnClick();
  // "&Add"'s menu and the popup's "Add": the add-words dialog for several
  // words or sub-categories at the selected item's place, and the rule
  // editor for a new rule. Categories1Click is also the drag-and-drop
  // editor's "Add word or category" (sender: its button).
  void Words1Click();
  void Categories1Click(QObject* sender = nullptr);
  void RuleEdBtnClick();
  // The popup.
  void ExpandPopupPopup();
  void Expandall1Click();
  void Collapseall1Click();
  void CheckAllClick();
  void UncheckAllClick();
  void LockOnClick(bool unbreakable);
  void Moveto1Click();
  void Keywordincontext2Click();
  // The font sizes of kTreeFontSizes, by index.
  void AdjustFont(int index);
  // An item's box was ticked or unticked by the user.
  void ListBoxItemChecked(CategoryItem* item);
  // A key pressed anywhere in the main window: keeps `AltDown`.
  void FormKeyDown(const QKeyEvent& event);

  // The Alt state at the last key press in the main window; cleared after
  // each drop.
  bool AltDown = false;
  TSelectCategoryDlg* SelectCategoryDlg = nullptr;
  TEditCatDlg* EditCatDlg = nullptr;
  TChangeToDlg* ChangeToDlg = nullptr;
  // Made for each use of the rule editor: sets it up as the main window
  // does (the tree's font, the refresh after an add).
  void SetUpRuleEditor(TRuleEditor& editor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ListBoxMouseDown(const QMouseEvent& event);
  bool ListBoxDragOver(const QMouseEvent& event);
  bool ListBoxDragDrop(const QMouseEvent& event);
  void EditCategory(CategoryItem* item);
  void EditEntry(CategoryItem* item);
  void EditRule(CategoryItem* item);
  // The add-words dialog for several adds with words or sub-categories.
  void OpenAddWords(bool words);
  // After the add-words dialog or the rule editor changed the tree.
  void DictionaryChanged();
  void EditExclusionWord();
  // The view selects this item and shows it.
  void ShowItem(CategoryItem* item);
  void Changed();

  DictionariesPage& page_;
  MainSession* s_;
  CategoryTreeEditor editor_;
  // Drag state: the item under the mouse at the press, where it was, and
  // whether the move passed the drag threshold.
  CategoryItem* dragSource_ = nullptr;
  QPoint pressAt_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace lexi
