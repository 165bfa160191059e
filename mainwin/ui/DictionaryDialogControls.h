#pragma once
// Controls shared by the dialogs that add to the categorization dictionary
// (the add-words dialog and the rule editor): the weight with its spin
// buttons, push buttons that are never the default, and the typing filter
// of their upper-case fields.
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace lexi {
class CategoryTree;
class CategoryTreeModel;
}  // namespace lexi

namespace lexi::dictdialogs {

// `ToWeight` ("1", positive numbers only) and `SpinButton1`, whose buttons
// `up` and `down` add or subtract 1 and never go below 0.
void MakeWeightControls(QWidget* parent, QLineEdit*& weight, QWidget*& spin, QToolButton*& up, QToolButton*& down);

// `ToStr`: a view of a dictionary copy's tree, without check boxes or
// marks; the view follows the tree's expanded states.
QTreeView* CopyTreeView(QWidget* parent, CategoryTree& tree, CategoryTreeModel*& model);

QPushButton* Button(QWidget* parent, const char* caption, const char* name);

// The edit's text with the characters of `dropped` left out, spaces turned
// into `space`, and upper-cased through the code page when `upper`; the
// caret stays where it was typed.
void FilterTyping(QLineEdit* edit, bool upper, const QString& dropped, QChar space = ' ');

}  // namespace lexi::dictdialogs
