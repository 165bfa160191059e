#pragma once
// The hourglass cursor for a scope: every command that runs "with the
// hourglass cursor" holds one, so the cursor comes back however it ends.
#include <QApplication>

namespace lexi {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace lexi
