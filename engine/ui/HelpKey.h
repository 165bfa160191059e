#pragma once
// F1 opens a window's help page through the user-interface services: one
// shortcut per window, whose topic may follow what has the focus.
#include <functional>

class QShortcut;
class QWidget;

namespace lexi {

class UiServices;

// F1 in the window of owner opens topic(); a topic of 0 opens nothing.
QShortcut* AddHelpKey(QWidget* owner, UiServices& ui, std::function<int()> topic);
// F1 in the window of owner opens the fixed topic.
QShortcut* AddHelpKey(QWidget* owner, UiServices& ui, int topic);

}  // namespace lexi
