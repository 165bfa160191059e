/*
 * Implements UiServices on Qt. Each prompt opens a standard Qt dialog on DialogParent, message
 * text passes through MessageText, and file filters pass through ToQtFilter. Progress, status text
 * and Stop go to widgets the main window hands over. These are held as QPointer, so a destroyed
 * widget reads as null and is skipped. While the secondary window is active, its status label and
 * meter replace the main ones.
 */
#include "mainwin/ui/QtUiServices.h"
#include "mainwin/ui/SuggestDialog.h"

#include <QLocale>
#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "mainwin/ui/OutputDialog.h"
#include "mainwin/ui/QtText.h"

namespace lexi {
namespace {

QString AppTitle() { return QApplication::applicationDisplayName(); }

// A message's text for its box: line ends as "\n", and a line break after
// a space continues the paragraph, so the box wraps the sentence to its own
// width instead of breaking it where the text was typed.
QString MessageText(const std::string& text) {
  QString s = ToQString(text);
  s.replace("\r\n", "\n");
  // For example, "Cannot open \r\nthe file.\r\nTry again" becomes "Cannot open the file.\nTry
  // again"; a line end without a space before it stays a break.
  s.replace(" \n", " ");
  return s;
}

}  // namespace

QWidget* QtUiServices::DialogParent() const {
  // A window kept on top (a modal report, the definitions window) would
  // cover a dialog parented to the main window: the dialog opens over the
  // window that asked for it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // With no active window at all, dialogs fall back to the main window.
  if (QWidget* active = QApplication::activeWindow()) return active;
  return parent_;
}

// Parts are read in name/pattern pairs, and an odd last part without patterns is dropped. For
// example, "Text (*.txt)|*.txt;*.TXT|All|*.*" gives "Text (*.txt *.TXT);;All (*.*)", because the
// lower- and upper-case forms of *.txt are added only once.
QString ToQtFilter(const std::string& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    QStringList both;
    for (QString p : patterns) {
      p = p.trimmed();
      for (const QString& v : {p, p.toLower(), p.toUpper()})
        if (!both.contains(v)) both << v;
    }
    // Drop the patterns from the name and list them once, both cases.
    int paren = name.indexOf('(');
    // A name that begins with '(' keeps its text, since paren is then 0.
    if (paren > 0) name = name.left(paren).trimmed();
    out << name + " (" + both.join(' ') + ")";
  }
  return out.join(";;");
}

void QtUiServices::SetStopButton(QAbstractButton* button, QWidget* panel) {
  stopButton_ = button;
  stopPanel_ = panel;
  // The click only raises the stop request; whatever work is running has to notice it.
  QObject::connect(button, &QAbstractButton::clicked, [this] { SetStopRequested(true); });
}

void QtUiServices::ShowError(const std::string& text) {
  QApplication::beep();
  QMessageBox::critical(DialogParent(), AppTitle(), MessageText(text));
}

void QtUiServices::Beep() { QApplication::beep(); }

char QtUiServices::DecimalSeparator() {
  const QString sep = QLocale::system().decimalPoint();
  // A separator of more than one character, as some locales have, falls back to ".".
  if (sep.size() != 1) return '.';
  bool ok = false;
  const unsigned char c = cp1252::FromUnicode(sep.at(0).unicode(), &ok);
  // A character that has no cp1252 form, or maps to 0, also gives ".".
  return ok && c != 0 ? static_cast<char>(c) : '.';
}

void QtUiServices::ShowInformation(const std::string& text) {
  QMessageBox::information(DialogParent(), AppTitle(), MessageText(text));
}

void QtUiServices::ShowWarning(const std::string& text) {
  QMessageBox::warning(DialogParent(), AppTitle(), MessageText(text));
}

bool QtUiServices::AskYesNo(const std::string& text) {
  // Yes is the default button; any answer other than Yes counts as no.
  return QMessageBox::question(DialogParent(), AppTitle(), MessageText(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

YesNoCancel QtUiServices::AskYesNoCancel(const std::string& text) {
  auto r = QMessageBox::question(DialogParent(), AppTitle(), MessageText(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (r == QMessageBox::Yes) return YesNoCancel::Yes;
  if (r == QMessageBox::No) return YesNoCancel::No;
  // Closing the box without Yes or No also counts as Cancel.
  return YesNoCancel::Cancel;
}

int QtUiServices::ChooseButton(const std::string& caption, const std::string& text,
                               const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, ToQString(caption), MessageText(text), QMessageBox::NoButton, DialogParent());
  std::vector<QPushButton*> made;
  // Every button has the same role, so the answer is found by comparing pointers, and its index
  // follows the order of buttons.
  for (const auto& b : buttons) made.push_back(box.addButton(ToQString(b), QMessageBox::AcceptRole));
  box.exec();
  for (size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return static_cast<int>(i);
  // -1 when the box closed without any of the added buttons being clicked.
  return -1;
}

std::optional<std::string> QtUiServices::InputText(const std::string& caption, const std::string& prompt,
                                                   const std::string& initial) {
  bool ok = false;
  QString s = QInputDialog::getText(DialogParent(), ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                    ToQString(initial), &ok);
  // Only Cancel gives nullopt; an accepted empty field returns "".
  if (!ok) return std::nullopt;
  return FromQString(s);
}

std::optional<std::vector<bool>> QtUiServices::ChooseChecks(const CheckDialog& dialog,
                                                            const std::vector<CheckChoice>& choices) {
  // Unlike the message boxes, this dialog is parented to the main window, not to DialogParent.
  TOutputDlg dlg(dialog, choices, *this, parent_);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.States();
}

std::optional<std::filesystem::path> QtUiServices::ChooseOpenFile(const FileChoice& choice) {
  QString start = QString::fromStdString((choice.initialFolder / choice.initialName).string());
  QString f = QFileDialog::getOpenFileName(DialogParent(), ToQString(choice.caption), start, ToQtFilter(choice.filter));
  // QFileDialog returns an empty string when the user cancels.
  if (f.isEmpty()) return std::nullopt;
  return std::filesystem::path(f.toStdString());
}

std::optional<std::filesystem::path> QtUiServices::ChooseSaveFile(const FileChoice& choice, int* chosenEntry) {
  QString start = QString::fromStdString((choice.initialFolder / choice.initialName).string());
  const QString filters = ToQtFilter(choice.filter);
  const QStringList entries = filters.split(";;");
  // The dialog adds the default extension itself, so its question before
  // replacing a file is about the name that is written.
  QFileDialog dialog(DialogParent(), ToQString(choice.caption), start, filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(ToQString(choice.defaultExtension));
  // filterIndex counts from 1: 2 selects entries[1]. Zero or an out-of-range index yields an empty
  // string, and the dialog keeps its first filter.
  if (const QString entry = entries.value(choice.filterIndex - 1); !entry.isEmpty()) dialog.selectNameFilter(entry);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  if (chosenEntry) {
    // The entry is reported back counting from 1; a filter not found in the list reports the
    // caller's filterIndex unchanged.
    const int i = static_cast<int>(entries.indexOf(dialog.selectedNameFilter()));
    *chosenEntry = i >= 0 ? i + 1 : choice.filterIndex;
  }
  return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void QtUiServices::ShowDictNotFound(const std::string& text) {
  TDictNotFound dlg(*this, parent_);
  dlg.SetPanelText(text);
  dlg.exec();
}

void QtUiServices::ShowHelpTopic(int topic) {
  auto* view = new QTextBrowser;
  // The browser has no parent and deletes itself when closed. Topic 12 opens
  // "<helpFolder>/12.html".
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowTitle(AppTitle() + " Help");
  view->setSource(QUrl::fromLocalFile(
      QString::fromStdString((helpFolder_ / (std::to_string(topic) + ".html")).string())));
  view->resize(640, 480);
  // A window of its own: Escape closes it as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view);
  QObject::connect(escape, &QShortcut::activated, view, &QWidget::close);
  view->show();
}

std::optional<PrintTarget> QtUiServices::ChoosePrinter(const PrintChoice& choice) {
  PrintTarget target;
  // For a PDF only a file is chosen, with the printer entry's text as the caption; PrintTarget
  // gets no device.
  if (choice.toPdfFile) {
    FileChoice file;
    file.caption = choice.printerName;
    file.filter = "PDF files (*.pdf)|*.pdf";
    file.defaultExtension = "pdf";
    const std::optional<std::filesystem::path> f = ChooseSaveFile(file, nullptr);
    if (!f) return std::nullopt;
    target.pdfFile = *f;
    return target;
  }
  // A device prepared by the caller, such as the print dialog's printer_ with its page setup, is
  // used without a dialog.
  if (choice.device) {
    target.device = choice.device;
    return target;
  }
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  target.device = printer;
  // A named printer skips the dialog as well.
  if (!choice.printerName.empty()) {
    printer->setPrinterName(ToQString(choice.printerName));
    return target;
  }
  // The preview gets the new, unnamed printer and asks for its settings itself.
  if (choice.preview) {
    target.preview = true;
    return target;
  }
  QPrintDialog dialog(printer.get(), DialogParent());
  // For example, lastPage 5 offers pages 1 to 5 and preselects the whole range.
  if (choice.lastPage > 0) {
    dialog.setMinMax(1, choice.lastPage);
    dialog.setFromTo(1, choice.lastPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // From and to are copied only when the user picked a page range; otherwise target keeps the
  // values it was made with.
  if (printer->printRange() == QPrinter::PageRange) {
    target.fromPage = printer->fromPage();
    target.toPage = printer->toPage();
  }
  return target;
}

std::string QtUiServices::ShortDate(std::chrono::system_clock::time_point when) {
  // Sub-second parts are dropped, and the seconds become a date in local time.
  const QDate day = QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count()).date();
  return FromQString(QLocale::system().toString(day, QLocale::ShortFormat));
}

bool QtUiServices::SecondaryActive() const {
  return secondaryWindow_ && secondaryWindow_->isVisible() && secondaryWindow_->isActiveWindow();
}

void QtUiServices::ShowProgress(double percent) {
  // With the secondary window active but no meter of its own, the main bar is used.
  QProgressBar* bar = SecondaryActive() && secondaryMeter_ ? secondaryMeter_.data() : progressBar_.data();
  if (!bar) return;
  if (percent > 0) {
    if (!bar->isVisible()) bar->show();
  } else {
    // Both: the other window may have become active during the work.
    if (progressBar_) progressBar_->hide();
    if (secondaryMeter_) secondaryMeter_->hide();
  }
  // The value is rounded: 42.6 gives 43. A percent of 0 or less hides both bars and sets 0.
  bar->setValue(static_cast<int>(percent + 0.5));
}

void QtUiServices::SetStatusText(const std::string& text) {
  QLabel* label = SecondaryActive() && secondaryStatus_ ? secondaryStatus_.data() : statusLabel_.data();
  if (!label) return;
  label->setText(ToQString(text));
  // repaint draws the text at once instead of waiting for the event loop, which may not run during
  // long work.
  label->repaint();
}

void QtUiServices::SetStopButtonVisible(bool visible) {
  if (!stopButton_) return;
  // Centring uses the panel's geometry, which is in the same coordinates as the button only when
  // both share a parent. For example, a panel at x 100 and 200 wide puts an 80-wide button at x
  // 160.
  if (stopPanel_ && stopPanel_->parentWidget() == stopButton_->parentWidget()) {
    if (visible) {
      const QRect panel = stopPanel_->geometry();
      stopButton_->resize(stopButton_->sizeHint().expandedTo(stopButton_->minimumSize()));
      stopButton_->move((panel.width() - stopButton_->width()) / 2 + panel.left(),
                        panel.top() + (panel.height() - stopButton_->height()) / 2);
      stopPanel_->hide();
      // Raising keeps the button above the siblings it now overlaps.
      stopButton_->raise();
    } else {
      stopPanel_->show();
    }
  }
  stopButton_->setVisible(visible);
}

// Handles pending events, including a click on Stop, while work runs on this thread.
void QtUiServices::PumpEvents() { QApplication::processEvents(); }

}  // namespace lexi
