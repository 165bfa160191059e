#pragma once
// Controls shared by the dialogs that add to the categorization dictionary
// (the add-words dialog and the rule editor): the weight with its spin
// buttons, push buttons that are never the default, and the typing filter
// of their upper-case fields.
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace lexi::dictdialogs {

// `ToWeight` ("1", positive numbers only) and `SpinButton1`, whose buttons
// add or subtract 1 and never go below 0.
struct WeightControls {
  QLineEdit* ToWeight = nullptr;
  QWidget* SpinButton1 = nullptr;
  QToolButton* SpinUp = nullptr;
  QToolButton* SpinDown = nullptr;
};
WeightControls MakeWeightControls(QWidget* parent);

QPushButton* Button(QWidget* parent, const char* caption, const char* name);

// The edit's text with the characters of `dropped` left out, spaces turned
// into `space`, and upper-cased through the code page when `upper`; the
// caret stays where it was typed.
void FilterTyping(QLineEdit* edit, bool upper, const QString& dropped, QChar space = ' ');

}  // namespace lexi::dictdialogs
