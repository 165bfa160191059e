#pragma once
// The windows that the file and print dialogs of a shown report window
// belong to: its "&Open...", "&Save as..." and "&Print" are chosen in turn
// and each dialog is cancelled as soon as it shows.
#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "analysis/ui/ReportDialog.h"

namespace lexi::test {

struct ReportChoiceParents {
  QWidget* open = nullptr;  // compared only: the report may be gone
  QWidget* save = nullptr;
  QWidget* print = nullptr;
};

inline ReportChoiceParents ParentsOfReportChoices(TReportDlg& report) {
  ReportChoiceParents parents;
  QWidget** next = nullptr;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!next || !dialog || dialog == &report) return;
    if (!qobject_cast<QFileDialog*>(dialog) && !qobject_cast<QAbstractPrintDialog*>(dialog)) return;
    *next = dialog->parentWidget();
    next = nullptr;
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
  });
  poll.start();
  for (auto [action, slot] : {std::pair{report.Open1, &parents.open}, std::pair{report.SaveAs1, &parents.save},
                              std::pair{report.Print1, &parents.print}}) {
    next = slot;
    action->trigger();
  }
  poll.stop();
  return parents;
}

}  // namespace lexi::test
