/*
 * Binds the help-contents key on a widget to a help page picked at the moment the key is pressed,
 * through the user-interface services.
 */
#include "engine/ui/HelpKey.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "engine/UiServices.h"

namespace lexi {

QShortcut* AddHelpKey(QWidget* owner, UiServices& ui, std::function<int()> topic) {
  auto* help = new QShortcut(QKeySequence::HelpContents, owner);
  help->setObjectName("HelpKey");
  // ui is captured by reference, so the services must outlive the shortcut, which Qt deletes along
  // with its parent owner.
  QObject::connect(help, &QShortcut::activated, owner, [&ui, topic = std::move(topic)] {
    // topic is asked again on each press; zero or a negative value opens no page.
    if (const int t = topic(); t > 0) ui.ShowHelpTopic(t);
  });
  return help;
}

QShortcut* AddHelpKey(QWidget* owner, UiServices& ui, int topic) {
  return AddHelpKey(owner, ui, [topic] { return topic; });
}

}  // namespace lexi
