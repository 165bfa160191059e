/*
 * Builds widgets that the dictionary dialogs share, each owned by the `parent` it is given: a
 * weight edit with two arrow buttons that step its number, a read-only view over a category tree,
 * push buttons that Enter does not press, and a filter that rewrites an edit's text in place. The
 * functions share no state. Widgets go back through reference parameters or the return value.
 */
#include "mainwin/ui/DictionaryDialogControls.h"

#include <QDoubleValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi::dictdialogs {

void MakeWeightControls(QWidget* parent, QLineEdit*& weight, QWidget*& spinButton, QToolButton*& up,
                        QToolButton*& down) {
  struct {
    QLineEdit* ToWeight;
    QWidget* SpinButton1;
    QToolButton* SpinUp;
    QToolButton* SpinDown;
  } c{};
  c.ToWeight = new QLineEdit("1", parent);
  c.ToWeight->setObjectName("ToWeight");
  // The text is written into the entry as typed: a plain decimal number.
  auto* positive = new QDoubleValidator(0, 1e9, 6, c.ToWeight);
  positive->setNotation(QDoubleValidator::StandardNotation);
  positive->setLocale(QLocale::c());
  c.ToWeight->setValidator(positive);
  c.SpinButton1 = new QWidget(parent);
  c.SpinButton1->setObjectName("SpinButton1");
  auto* spin = new QVBoxLayout(c.SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  c.SpinUp = new QToolButton(c.SpinButton1);
  c.SpinUp->setArrowType(Qt::UpArrow);
  c.SpinDown = new QToolButton(c.SpinButton1);
  c.SpinDown->setArrowType(Qt::DownArrow);
  QLineEdit* edit = c.ToWeight;
  // Both buttons are 16×11 pixels and stacked with no spacing, so the pair is about the height of
  // the edit.
  for (auto [button, step] : {std::pair{c.SpinUp, 1.0}, std::pair{c.SpinDown, -1.0}}) {
    button->setFixedSize(16, 11);
    spin->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, edit, [edit, step] {
      // Each click parses the text, adds the step and clamps at 0. For example, "0.5" with Down
      // gives max(0, -0.5) = 0, shown as "0". Text that is not a number parses as 0, so Up makes
      // it "1".
      edit->setText(QString::number(std::max(0.0, edit->text().toDouble() + step), 'g', 12));
    });
  }
  weight = c.ToWeight;
  spinButton = c.SpinButton1;
  up = c.SpinUp;
  down = c.SpinDown;
}

QTreeView* CopyTreeView(QWidget* parent, CategoryTree& tree, CategoryTreeModel*& model) {
  auto* view = new QTreeView(parent);
  view->setObjectName("ToStr");
  view->setHeaderHidden(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The model's parent is `parent`, not the view. Its two hooks turn off check boxes and lock
  // marks for every item.
  model = new CategoryTreeModel(tree, parent);
  model->Checkable = [] { return false; };
  model->IsLocked = [](const CategoryItem&) { return false; };
  view->setModel(model);
  QObject::connect(model, &CategoryTreeModel::ExpandedChanged, view,
                   [view](const QModelIndex& index, bool on) { view->setExpanded(index, on); });
  return view;
}

QPushButton* Button(QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  // With auto-default off, Enter does not press this button just because it has focus.
  b->setAutoDefault(false);
  return b;
}

// Removes the `dropped` characters, writes spaces as `space`, and upper-cases on request. The
// caret moves back by the number of characters removed. For example, "ab c" with the caret at 4,
// `dropped` "b" and `space` '_' becomes "a_c" with the caret at 3.
void FilterTyping(QLineEdit* edit, bool upper, const QString& dropped, QChar space) {
  const QString text = edit->text();
  QString kept;
  for (QChar c : text) {
    if (dropped.contains(c)) continue;
    kept += c == ' ' ? space : c;
  }
  if (upper) kept = ToQString(cp1252::ToUpper(FromQString(kept)));
  // When nothing changed, the caret and the edit's signals are left alone.
  if (kept == text) return;
  const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - kept.size());
  // While the signals are blocked, `setText` does not emit `textChanged`, so a handler that calls
  // this filter is not run again by its own change.
  const QSignalBlocker block(edit);
  edit->setText(kept);
  edit->setCursorPosition(std::max(0, cursor));
}

}  // namespace lexi::dictdialogs
