#pragma once
// Window tests that open a modal window: the window's own event loop runs
// while `open` is inside exec(), so the inspection is posted ahead of it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lexi::test {

// Runs `open`; `inspect` sees the first modal window of type W that shows
// while it runs (looked for every few milliseconds, so a window shown after
// a long pass is found too) and closes it. Returns whether one showed.
template <class W>
bool OnModal(const std::function<void()>& open, const std::function<void(W&)>& inspect) {
  bool seen = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer.stop();
      seen = true;
      inspect(*w);
    }
  });
  timer.start();
  open();
  QApplication::processEvents();
  return seen;
}

// Every showing of a modal window of type W while `open` runs is handed to
// `each`, which closes it. Returns how many showed.
template <class W>
int OnEachModal(const std::function<void()>& open, const std::function<void(W&)>& each) {
  int seen = 0;
  bool busy = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || busy) return;
    busy = true;
    ++seen;
    each(*w);
    busy = false;
  });
  timer.start();
  open();
  QApplication::processEvents();
  return seen;
}

}  // namespace lexi::test
