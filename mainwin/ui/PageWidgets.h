#pragma once
// Small makers of the pages' controls, each named for its object name.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace lexi {
namespace mainpages_impl {

QCheckBox* Check(QWidget* parent, const QString& caption, const char* name);
QRadioButton* Radio(QWidget* parent, const QString& caption, const char* name);
QSpinBox* Spin(QWidget* parent, int minimum, int maximum, int value, const char* name);
QComboBox* Combo(QWidget* parent, const QStringList& items, const char* name);
// A button whose command comes with a later window: shown, never active.
QPushButton* LaterButton(QWidget* parent, const QString& caption, const char* name);
QToolButton* LaterToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* name);
QToolButton* GuidelinesButton(QWidget* parent, const char* name);
QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy = nullptr);
QTableWidget* Grid(QWidget* parent, const QStringList& headers, const char* name);

}  // namespace mainpages_impl
}  // namespace lexi
