/*
 * Connects the dictionaries page's buttons, popup actions and tree view to the tree editor and its
 * dialogs. Each handler reads the selected tree item or exclusion-list row, opens a dialog where
 * one is needed, passes the result to editor_, and refreshes the page through DictionaryChanged or
 * Changed. s_ points to the session until Detach sets it to null, after which most handlers return
 * at once. An application-wide event filter records Alt presses, and a filter on the tree's
 * viewport runs the object's own drag and drop of items. The dialogs are created once and reused.
 */
#include "mainwin/ui/CategoryTreeEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "engine/DictionaryInfo.h"
#include "engine/UiHelpers.h"
#include "engine/ui/WaitCursor.h"
#include "platform/Cp1252.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/CategoryTreeLook.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/RuleEditorDialog.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/EditCategoryDialog.h"
#include "mainwin/ui/NewWordDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SelectCategoryDialog.h"

namespace lexi {

CategoryTreeEditing::CategoryTreeEditing(DictionariesPage& page, MainSession& session, QObject* parent)
    : QObject(parent),
      page_(page),
      s_(&session),
      editor_(session, {[&page] { return page.Commands().SaveTreeAndSetLevelLimit(); }}) {
  DictionariesPage& p = page_;
  SelectCategoryDlg = new TSelectCategoryDlg(session, &p);
  // The font and line height are supplied as functions, so the dialogs read the tree's current
  // values when they are used, including after AdjustFont has changed them.
  SelectCategoryDlg->TreeFont = [this] { return page_.ListBox->font(); };
  SelectCategoryDlg->TreeLineHeight = [this] { return TreeLineHeight(page_.ListBox); };
  EditCatDlg = new TEditCatDlg(&p);
  ChangeToDlg = new TChangeToDlg(session, editor_, &p);
  ChangeToDlg->TreeFont = [this] { return page_.ListBox->font(); };
  ChangeToDlg->TreeLineHeight = [this] { return TreeLineHeight(page_.ListBox); };
  ChangeToDlg->Changed = [this] { DictionaryChanged(); };

  connect(p.AddBtn, &QPushButton::clicked, this, &CategoryTreeEditing::AddBtnClick);
  connect(p.EditDictBtn, &QPushButton::clicked, this, &CategoryTreeEditing::EditButtonClick);
  connect(p.RemoveBtn, &QPushButton::clicked, this, &CategoryTreeEditing::RemoveBtnClick);
  connect(p.SortBtn, &QPushButton::clicked, this, &CategoryTreeEditing::SortBtnClick);
  connect(p.ListBoxPopup, &QMenu::aboutToShow, this, &CategoryTreeEditing::ExpandPopupPopup);
  connect(p.Expandall1, &QAction::triggered, this, &CategoryTreeEditing::Expandall1Click);
  connect(p.Collapseall1, &QAction::triggered, this, &CategoryTreeEditing::Collapseall1Click);
  connect(p.CheckAll, &QAction::triggered, this, &CategoryTreeEditing::CheckAllClick);
  connect(p.UncheckAll, &QAction::triggered, this, &CategoryTreeEditing::UncheckAllClick);
  connect(p.Edit1, &QAction::triggered, this, &CategoryTreeEditing::EditButtonClick);
  for (QAction* a : {p.Words1, p.Words2})
    connect(a, &QAction::triggered, this, &CategoryTreeEditing::Words1Click);
  for (QAction* a : {p.Categories1, p.Categories2})
    connect(a, &QAction::triggered, this, [this] { Categories1Click(); });
  for (QAction* a : {p.RuleEdBtn, p.Rules2})
    connect(a, &QAction::triggered, this, &CategoryTreeEditing::RuleEdBtnClick);
  connect(p.Remove1, &QAction::triggered, this, &CategoryTreeEditing::RemoveBtnClick);
  connect(p.LockOn, &QAction::triggered, this, [this] { LockOnClick(true); });
  connect(p.LockOff, &QAction::triggered, this, [this] { LockOnClick(false); });
  connect(p.Moveto1, &QAction::triggered, this, &CategoryTreeEditing::Moveto1Click);
  connect(p.Keywordincontext2, &QAction::triggered, this, &CategoryTreeEditing::Keywordincontext2Click);
  // The five actions line up with kTreeFontSizes by index.
  for (int i = 0; i < 5; ++i) connect(p.FontSizes[i], &QAction::triggered, this, [this, i] { AdjustFont(i); });
  connect(p.ListBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { page_.ListBoxPopup->popup(page_.ListBox->viewport()->mapToGlobal(at)); });
  p.ListBox->viewport()->installEventFilter(this);
  // The viewport filter receives the mouse events for dragging. The application-wide filter
  // receives key presses from any widget, and eventFilter keeps only those from this page's
  // window.
  qApp->installEventFilter(this);
}

CategoryTreeEditing::~CategoryTreeEditing() { qApp->removeEventFilter(this); }

void CategoryTreeEditing::Detach() {
  qApp->removeEventFilter(this);
  page_.ListBox->viewport()->removeEventFilter(this);
  // With s_ null, Selected returns null, eventFilter passes every event on, and most handlers do
  // nothing.
  s_ = nullptr;
}

CategoryItem* CategoryTreeEditing::Selected() const {
  if (!s_ || !page_.TreeModel()) return nullptr;
  return page_.TreeModel()->ItemOf(page_.ListBox->currentIndex());
}

bool CategoryTreeEditing::SelectedIsCategory() const {
  const CategoryItem* item = Selected();
  // A category is an item whose text has no "(", or any item with children; an entry such as "WORD
  // (2)" with no children is not a category.
  return item && (item->Text().find('(') == std::string::npos || item->HasChildren());
}

void CategoryTreeEditing::ShowItem(CategoryItem* item) {
  if (!item) return;
  const QModelIndex index = page_.TreeModel()->IndexOf(item);
  page_.ListBox->setCurrentIndex(index);
  page_.ListBox->scrollTo(index);
}

// The page's states after a change: the locks applied again (the
// dictionary's reload flag and the recount flag are the editor's).
void CategoryTreeEditing::Changed() {
  page_.LockComponents();
  page_.DictNotebookPageChanged(page_.DictNotebook->currentIndex());
}

// ---- The viewer's buttons ----

void CategoryTreeEditing::AddBtnClick() {
  if (!s_) return;
  // When ChangeL is empty, the page's NewInclusionClick command runs first, and the current tab is
  // read only after it.
  if (s_->Options.ChangeL.empty()) page_.Commands().NewInclusionClick();
  if (page_.DictNotebook->currentIndex() == kExclusionListPage) {
    TNewWord* dialog = page_.PageHooks().NewWord;
    if (dialog) {
      dialog->Prepare("", s_->Options.CaseSensitive);
      const bool ok = dialog->exec() == QDialog::Accepted;
      const std::string words = TrimSpaces(dialog->Words());
      // exec runs a nested event loop, so the tab is checked again before the words are added.
      if (ok && page_.DictNotebook->currentIndex() == kExclusionListPage && !words.empty() &&
          editor_.AddExclusionWords(words))
        page_.ShowExclusionWords();
    }
  } else {
    // The add menu opens at the button's top-right corner.
    page_.AddMenu->popup(page_.AddBtn->mapToGlobal(QPoint(page_.AddBtn->width(), 0)));
  }
  page_.LockComponents();
  // The page locks are reapplied and the category-choice reload flag is set whether or not
  // anything was added.
  s_->CategoryChoiceReload = true;
}

void CategoryTreeEditing::EditButtonClick() {
  if (!s_) return;
  if (page_.DictNotebook->currentIndex() == kExclusionListPage) {
    EditExclusionWord();
    return;
  }
  CategoryItem* item = Selected();
  if (!item) return;
  // Categories go to the category dialog, rules to the rule editor, and any other item to the
  // change dialog.
  if (SelectedIsCategory())
    EditCategory(item);
  else if (item->Kind() == CategoryItemKind::Rule)
    EditRule(item);
  else
    EditEntry(item);
}

void CategoryTreeEditing::EditEntry(CategoryItem* item) {
  const std::string& text = item->Text();
  std::string word = EntryWord(text);
  // The entry's word is shown in upper case unless the analysis is case sensitive.
  if (!s_->Options.CaseSensitive) word = cp1252::ToUpper(word);
  // The weight between the parentheses, as a number when it reads as one.
  const size_t open = text.find('(');
  // For "HAPPY (2.50)", open is 6 and close is 11, giving "2.50", which is rewritten as "2.5".
  // With no ")", the weight runs to the end of the text; with no "(", the weight is empty.
  const size_t close = text.find(')', open);
  std::string weight = open == std::string::npos ? "" : text.substr(open + 1, close == std::string::npos
                                                                                  ? std::string::npos
                                                                                  : close - open - 1);
  bool number = false;
  const double value = QString::fromStdString(TrimSpaces(weight)).toDouble(&number);
  // A weight that does not read as a number, such as "abc", is kept as it is.
  if (number) weight = FromQString(QString::number(value, 'g', 12));
  ChangeToDlg->PrepareChange(word, weight, GetTreeItemPath(*item));
  if (ChangeToDlg->ShowForm(false, false) != QDialog::Accepted) return;
  // An empty weight in the dialog keeps the previous default weight.
  s_->WordAdding.Weight = ChangeToDlg->Weight().empty() ? s_->WordAdding.Weight : ChangeToDlg->Weight();
  // Only a change the editor accepts marks a recount and refreshes the page.
  if (editor_.ChangeEntry(item, ChangeToDlg->Text(), s_->WordAdding.CategoryLocation)) {
    SetRecountNeeded(s_->State);
    DictionaryChanged();
  }
  page_.ListBox->setFocus();
}

void CategoryTreeEditing::SetUpRuleEditor(TRuleEditor& editor) {
  editor.TreeFont = [this] { return page_.ListBox->font(); };
  editor.Changed = [this] { DictionaryChanged(); };
}

void CategoryTreeEditing::EditRule(CategoryItem* item) {
  TRuleEditor editor(*s_, editor_, GetTreeItemPath(*item), &page_);
  SetUpRuleEditor(editor);
  editor.EditMode = true;
  editor.RuleToForm(item->Text());
  // Cancelling, or ending with an empty rule line, leaves the rule unchanged.
  if (editor.exec() != QDialog::Accepted || editor.RuleLine.empty()) return;
  if (editor_.ReplaceRule(item, editor.RuleLine, editor.RuleLocation)) {
    SetRecountNeeded(s_->State);
    if (s_->Options.SubstitutionActive) SetRecountNeeded(s_->State);
    DictionaryChanged();
  }
  page_.ListBox->setFocus();
}

// ---- Adding through the dialogs ----

void CategoryTreeEditing::OpenAddWords(bool words) {
  if (!s_) return;
  // The place of the selected item: a category with children itself,
  // anything else the category it stands in.
  if (const CategoryItem* item = Selected())
    s_->WordAdding.CategoryLocation = item->HasChildren() ? item->FullPath() : GetTreeItemPath(*item);
  (words ? ChangeToDlg->Words : ChangeToDlg->Categories)->setChecked(true);
  ChangeToDlg->FromStr->clear();
  ChangeToDlg->ShowForm(true, false);
  // The page is refreshed whatever the dialog's result.
  DictionaryChanged();
}

void CategoryTreeEditing::Words1Click() { OpenAddWords(true); }

void CategoryTreeEditing::Categories1Click(QObject* sender) {
  (void)sender;  // the dialog opens the same way from every caller
  OpenAddWords(false);
}

void CategoryTreeEditing::RuleEdBtnClick() {
  if (!s_) return;
  const CategoryItem* item = Selected();
  // The place of the selected item: an entry's category.
  std::string path;
  // Text with "(" means an entry, so its category is used; any other item uses its own path. With
  // nothing selected, the path stays empty.
  if (item) path = item->Text().find('(') != std::string::npos ? GetTreeItemPath(*item) : item->FullPath();
  // The root path "\\" is passed as an empty path.
  TRuleEditor editor(*s_, editor_, path == "\\" ? "" : path, &page_);
  SetUpRuleEditor(editor);
  editor.exec();
}

void CategoryTreeEditing::DictionaryChanged() {
  if (!s_) return;
  page_.ShowOptions();
  // The session tree's selected item is shown again after the page's options are redrawn.
  ShowItem(s_->Tree.Selected());
  Changed();
}

void CategoryTreeEditing::EditExclusionWord() {
  TNewWord* dialog = page_.PageHooks().NewWord;
  const int row = page_.EListBox->currentRow();
  if (!dialog || row < 0) return;
  const std::string word = FromQString(page_.EListBox->item(row)->text());
  dialog->Prepare(word, s_->Options.CaseSensitive);
  if (dialog->exec() != QDialog::Accepted) return;
  const std::string words = TrimSpaces(dialog->Words());
  if (words.empty()) return;
  if (editor_.ReplaceExclusionWord(word, words)) page_.ShowExclusionWords();
  // The recount flag is set after any accepted, non-empty edit, whether or not the word was
  // replaced.
  SetRecountNeeded(s_->State);
  // The same row stays current, clamped to the list: if 4 rows remain, row 4 becomes row 3.
  page_.EListBox->setCurrentRow(std::min(row, page_.EListBox->count() - 1));
  page_.EListBox->setFocus();
}

void CategoryTreeEditing::EditCategory(CategoryItem* item) {
  const std::string path = item->FullPath();
  // The description is looked up under DescriptionKey of the path, and the lock under MarkKey of
  // the same path.
  EditCatDlg->Prepare(item->Text(), s_->DictInfo.GetCategoryDescription(DescriptionKey(path)),
                      s_->DictInfo.IsCategoryLocked(MarkKey(path)), s_->Options.CaseSensitive);
  if (EditCatDlg->exec() != QDialog::Accepted) return;
  editor_.EditCategory(item, EditCatDlg->Name(), EditCatDlg->Description(), EditCatDlg->isLocked->isChecked());
  // The viewport is repainted so the new name and lock state show at once.
  page_.ListBox->viewport()->update();
  Changed();
}

void CategoryTreeEditing::RemoveBtnClick() {
  if (!s_) return;
  // The wait cursor lasts until the handler returns.
  WaitCursor wait;
  if (page_.DictNotebook->currentIndex() == kExclusionListPage) {
    const int row = page_.EListBox->currentRow();
    if (page_.EListBox->count() == 0 || row < 0) return;
    if (!editor_.RemoveExclusionWord(FromQString(page_.EListBox->item(row)->text()))) return;
    page_.ShowExclusionWords();
    SetRecountNeeded(s_->State);
    // After removing the last of 5 rows (row 4), row 3 becomes current.
    page_.EListBox->setCurrentRow(std::min(row, page_.EListBox->count() - 1));
    Changed();
    return;
  }
  CategoryItem* item = Selected();
  if (s_->Tree.Empty() || !item) return;
  // The same place stays selected: the next sibling, else the one before,
  // else the parent.
  CategoryItem* parent = item->Parent();
  // The parent and the index are read before RemoveItem, because the item may not exist after it.
  const size_t row = item->Index();
  if (!editor_.RemoveItem(item)) return;
  SetRecountNeeded(s_->State);
  const size_t count = parent ? parent->ChildCount() : s_->Tree.TopCount();
  // For example, removing child 2 of 3 leaves 2 children, so min(2, 1) selects child 1, the one
  // before. Removing an only child selects the parent. At the top level with no items left, the
  // parent is null and ShowItem does nothing.
  if (count > 0)
    ShowItem(parent ? parent->Child(std::min(row, count - 1)) : s_->Tree.Top(std::min(row, count - 1)));
  else
    ShowItem(parent);
  Changed();
}

void CategoryTreeEditing::SortBtnClick() {
  if (!s_) return;
  WaitCursor wait;
  editor_.SortTree();
  Changed();
}

// ---- The popup ----

void CategoryTreeEditing::ExpandPopupPopup() {
  DictionariesPage& p = page_;
  if (!s_) return;
  const bool select = s_->Options.CanSelect;
  // The separator and the check items show only when selecting is allowed.
  for (QAction* a : {p.SelectSeparator, p.CheckAll, p.UncheckAll}) a->setVisible(select);
  const CategoryItem* item = Selected();
  const bool entry = item && item->Kind() == CategoryItemKind::Entry;
  const bool category = SelectedIsCategory();
  // Editing actions depend only on the inclusion lock being off.
  const bool editable = !s_->DictInfo.Locks.Inclusion;
  const bool any = !s_->Tree.Empty();
  for (QAction* a : {p.Expandall1, p.Collapseall1, p.CheckAll, p.UncheckAll}) a->setEnabled(any);
  p.Edit1->setEnabled(editable && item);
  for (QAction* a : {p.Words2, p.Categories2, p.Rules2}) a->setEnabled(editable);
  p.Remove1->setEnabled(editable && item);
  p.UnbreakableMenu->menuAction()->setVisible(category);
  p.UnbreakableMenu->setEnabled(editable);
  // category is true only when an item is selected, so item is never null here.
  const bool locked = category && s_->DictInfo.IsCategoryLocked(MarkKey(item->FullPath()));
  p.LockOn->setEnabled(editable);
  p.LockOff->setEnabled(editable);
  // The two lock actions show the selected category's current state as opposite checks.
  p.LockOn->setChecked(locked);
  p.LockOff->setChecked(!locked);
  p.Moveto1->setEnabled(editable && entry);
  p.Keywordincontext2->setEnabled(entry);
  for (QAction* a : p.FontSizes) a->setEnabled(true);
}

void CategoryTreeEditing::Expandall1Click() {
  if (!s_) return;
  s_->Tree.SetAllExpanded(true);
  page_.TreeOptionChanged(OptionControl::TreeExpand);
}

void CategoryTreeEditing::Collapseall1Click() {
  if (!s_) return;
  s_->Tree.SetAllExpanded(false);
  page_.TreeOptionChanged(OptionControl::TreeExpand);
}

void CategoryTreeEditing::CheckAllClick() {
  if (!s_) return;
  // Every item, in the tree's First and Next order, is checked, and the option change is reported
  // once at the end.
  for (CategoryItem* it = s_->Tree.First(); it; it = CategoryTree::Next(it)) s_->Tree.SetChecked(it, true);
  page_.TreeOptionChanged(OptionControl::TreeCheck);
}

void CategoryTreeEditing::UncheckAllClick() {
  if (!s_) return;
  for (CategoryItem* it = s_->Tree.First(); it; it = CategoryTree::Next(it)) s_->Tree.SetChecked(it, false);
  page_.TreeOptionChanged(OptionControl::TreeCheck);
}

void CategoryTreeEditing::LockOnClick(bool unbreakable) {
  // Only categories can be made unbreakable or breakable.
  if (!s_ || !SelectedIsCategory()) return;
  editor_.SetUnbreakable(Selected(), unbreakable);
  page_.ListBox->viewport()->update();
}

void CategoryTreeEditing::Moveto1Click() {
  if (!s_) return;
  CategoryItem* item = Selected();
  if (!item || item->Kind() != CategoryItemKind::Entry) return;
  if (SelectCategoryDlg->exec() != QDialog::Accepted) return;
  // The entry moves to the session's ChosenCategory as it stands after the dialog; the page state
  // is reapplied whether or not the move succeeds.
  if (editor_.MoveEntryTo(item, s_->ChosenCategory)) ShowItem(s_->Tree.Selected());
  Changed();
}

void CategoryTreeEditing::Keywordincontext2Click() {
  if (!s_) return;
  const CategoryItem* item = Selected();
  if (!item || item->Kind() != CategoryItemKind::Entry) return;
  const std::string word = EntryWord(item->Text());
  // Substitution is switched off and a recount is marked before the hook receives the entry's
  // word.
  page_.SubstitutionActive->setChecked(false);
  SetRecountNeeded(s_->State);
  if (page_.PageHooks().KeywordInContext) page_.PageHooks().KeywordInContext(word);
}

void CategoryTreeEditing::ListBoxItemChecked(CategoryItem* item) {
  if (s_) editor_.CheckDescendants(item);
}

// ---- Fonts ----

void CategoryTreeEditing::AdjustFont(int index) {
  // at() throws for an index outside kTreeFontSizes.
  const TreeFontSize& size = kTreeFontSizes.at(static_cast<size_t>(index));
  page_.FontSizes[index]->setChecked(true);
  QFont font = page_.ListBox->font();
  font.setPointSize(size.PointSize);
  page_.ListBox->setFont(font);
  SetTreeLineHeight(page_.ListBox, size.LineHeight);
  // A check-box size of 0 clears the style sheet, so the default indicator size is used.
  page_.ListBox->setStyleSheet(size.CheckBoxSize == 0 ? QString()
                                                      : QString("QTreeView::indicator { width: %1px; height: %1px; }")
                                                            .arg(size.CheckBoxSize));
  // The exclusion list follows only the point size.
  QFont listFont = page_.EListBox->font();
  listFont.setPointSize(size.PointSize);
  page_.EListBox->setFont(listFont);
}

// ---- Keys and drag and drop ----

void CategoryTreeEditing::FormKeyDown(const QKeyEvent& event) {
  // Every key press in the window resets AltDown: it is true for Alt itself or for a key pressed
  // with Alt held, and false for any other key.
  AltDown = event.key() == Qt::Key_Alt || (event.modifiers() & Qt::AltModifier);
}

bool CategoryTreeEditing::eventFilter(QObject* watched, QEvent* event) {
  if (!s_) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key presses from other windows are ignored, and returning false lets every key still reach
    // its widget.
    if (widget && widget->window() == page_.window()) FormKeyDown(static_cast<QKeyEvent&>(*event));
    return false;
  }
  if (watched != page_.ListBox->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return ListBoxMouseDown(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseMove:
      return ListBoxDragOver(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease:
      return ListBoxDragDrop(static_cast<QMouseEvent&>(*event));
    default:
      return false;
  }
}

bool CategoryTreeEditing::ListBoxMouseDown(const QMouseEvent& event) {
  pressed_ = false;
  dragging_ = false;
  dragSource_ = nullptr;
  // With drag and drop off, or on a right-button press, no drag starts and the press goes on to
  // the view and its context menu.
  if (!page_.DragDrop->isChecked() || event.button() == Qt::RightButton) return false;
  dragSource_ = page_.TreeModel()->ItemOf(page_.ListBox->indexAt(event.position().toPoint()));
  pressAt_ = event.position().toPoint();
  // A press on empty space has no source item, so it never starts a drag.
  pressed_ = dragSource_ != nullptr;
  return false;  // the view still selects the item
}

bool CategoryTreeEditing::ListBoxDragOver(const QMouseEvent& event) {
  if (!pressed_) return false;
  const QPoint at = event.position().toPoint();
  if (!dragging_) {
    // While the button is held, mouse moves are consumed, so the view does not run its own
    // handling. A drag starts once the press point is left by the platform's drag distance.
    if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return true;
    dragging_ = true;
  }
  QScrollBar* bar = page_.ListBox->verticalScrollBar();
  // Above the viewport, or within 5 pixels of its bottom, each move scrolls the tree by one step.
  if (at.y() < 0 && bar->value() > bar->minimum())
    bar->setValue(bar->value() - bar->singleStep());
  else if (at.y() > page_.ListBox->viewport()->height() - 5)
    bar->setValue(bar->value() + bar->singleStep());
  // A drop is accepted over an item only.
  const bool overItem = page_.ListBox->indexAt(at).isValid() && page_.ListBox->viewport()->rect().contains(at);
  page_.ListBox->viewport()->setCursor(overItem ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  return true;
}

bool CategoryTreeEditing::ListBoxDragDrop(const QMouseEvent& event) {
  const bool wasDragging = dragging_;
  CategoryItem* source = dragSource_;
  // The drag state is cleared before any return, so an abandoned drag never carries over into the
  // next press.
  pressed_ = dragging_ = false;
  dragSource_ = nullptr;
  // A release without a drag returns false, so the view handles it as a normal click.
  if (!wasDragging) return false;
  // Alt counts for one drop only, wherever the item was let go.
  const bool alt = AltDown;
  AltDown = false;
  page_.ListBox->viewport()->unsetCursor();
  const QPoint at = event.position().toPoint();
  // A drop outside the viewport is consumed and does nothing.
  if (!page_.ListBox->viewport()->rect().contains(at)) return true;
  CategoryItem* target = page_.TreeModel()->ItemOf(page_.ListBox->indexAt(at));
  // Dropping on empty space, or on the dragged item itself, does nothing.
  if (!target || target == source) return true;
  if (editor_.DropItem(source, target, alt)) ShowItem(source);
  // The page state is reapplied even when the editor refuses the drop.
  Changed();
  return true;
}

}  // namespace lexi
