#pragma once
// The small makers of the pages' controls: each control gets its object
// name (the Parts' name), and the buttons of commands that come with later
// windows are shown disabled.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace lexi::pagecontrols {

QCheckBox* Check(QWidget* parent, const QString& caption, const char* name);
QRadioButton* Radio(QWidget* parent, const QString& caption, const char* name);
QSpinBox* Spin(QWidget* parent, int minimum, int maximum, int value, const char* name);
QComboBox* Combo(QWidget* parent, const QStringList& items, const char* name);
// A button whose command comes with a later window: shown, never active.
QPushButton* LaterButton(QWidget* parent, const QString& caption, const char* name);
// A menu item of `owner` (a menu, or a widget whose actions make its popup
// menu), disabled until its command is wired.
QAction* LaterAction(QWidget* owner, const char* caption, const char* name);
QToolButton* LaterToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* name);
// A "Guidelines" toggle that stays down when pressed.
QToolButton* GuidelinesButton(QWidget* parent, const char* name);
QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy = nullptr);
QTableWidget* Grid(QWidget* parent, const QStringList& headers, const char* name);
// A sort box's text grey (it no longer tells the order) or in the style's
// own colour.
void SetTextGrey(QComboBox* box, bool grey);
// A dialog's "OK" (the default button, `OkBtn`) and "Cancel" (`CancelBtn`,
// which rejects the dialog) at the right of a row; the caller wires OK.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// A dialog's bottom panel with "Ok" (`OkBtn`, the default button; the
// caller wires it) and "Cancel" (`CancelBtn`, which rejects the dialog) side
// by side in its middle: "Ok" ends 4 pixels left of the centre, "Cancel"
// starts 4 pixels right of it, kept there when the panel is resized.
QWidget* CentredOkCancelPanel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

}  // namespace lexi::pagecontrols
