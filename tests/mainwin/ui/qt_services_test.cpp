/*
 * Drives QtUiServices against real Qt widgets and checks what the user would see and what each
 * call returns. A test that opens a modal dialog starts a timer before the blocking call, because
 * the call waits in the dialog's own event loop and the timer callback is the only code that runs
 * meanwhile. The callback finds the dialog through QApplication::activeModalWidget, records its
 * text or parent and answers it; the blocking call then returns and the test checks its result.
 * The services are wired to widgets with the Set... calls before use: parent window, status label,
 * progress bar, stop button, second panel and help folder.
 */
#include "mainwin/ui/QtUiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "analysis/ui/ReportDialog.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/QtText.h"
#include "tests/mainwin/ui/ReportChoices.h"

namespace lexi {
namespace {

// Presses the button with `text` on the next modal message box.
void AnswerNextMessageBox(const QString& text, QString* seenText) {
  // The zero-delay shot fires only once an event loop runs, which is the message box's modal loop,
  // so the box already exists when the lambda looks for it; ASSERT_NE inside the void lambda only
  // leaves the lambda.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *seenText = box->text();
    // Button texts may carry '&' mnemonics, e.g. "&Yes", so they are stripped before comparing
    // with the plain text passed in.
    for (auto* b : box->buttons())
      if (b->text().remove('&') == text) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    // With no matching button the box is rejected, so the blocking call still returns and the test
    // can go on to report the failure.
    ADD_FAILURE() << "no button " << text.toStdString();
    box->reject();
  });
}

TEST(QtUiServices, AsksInAMessageBoxAndReturnsTheAnswer) {
  QMainWindow window;
  auto* status = new QLabel(&window);
  window.setCentralWidget(status);
  window.show();
  // Waiting for exposure makes the window real on screen before it becomes the parent of the boxes
  // that follow.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QtUiServices services;
  services.SetParentWindow(&window);
  services.SetStatusLabel(status);

  QString seen;
  AnswerNextMessageBox("No", &seen);
  // The question is passed with the single byte 0xE9, and the box must show it as the same é that
  // the UTF-8 string below holds.
  EXPECT_FALSE(services.AskYesNo("Save changes to caf\xE9?"));
  EXPECT_EQ(seen, QString::fromUtf8("Save changes to caf\u00E9?"));

  AnswerNextMessageBox("Yes", &seen);
  EXPECT_TRUE(services.AskYesNo("Again?"));

  AnswerNextMessageBox("Enable overlap and run analysis", &seen);
  // ChooseButton returns the index of the pressed button in the list given, so the middle one of
  // three texts gives 1.
  EXPECT_EQ(services.ChooseButton("Overlaps detected", "Some words overlap.",
                                  {"Ignore", "Enable overlap and run analysis", "Cancel"}),
            1);

  // SetStatusText writes into the label given to SetStatusLabel, replacing what it showed.
  services.SetStatusText("Shown: 3");
  EXPECT_EQ(status->text(), "Shown: 3");
}

// The launch question's lines were typed with breaks after a space: the box
// shows two paragraphs that it wraps itself.
TEST(QtUiServices, ALineBrokenAfterASpaceWrapsAsOneParagraph) {
  QtUiServices services;
  QString seen;
  AnswerNextMessageBox("No", &seen);
  EXPECT_FALSE(services.AskYesNo(std::string(kNotStandaloneText)));
  EXPECT_EQ(seen.toStdString(),
            "Lexitune is not a standalone application but an addon module for Tabulon and Glyphoria.\n\n"
            "Click YES to obtain more information on how to run Lexitune from either one of these programs.");
  // A break without a space before it stays.
  AnswerNextMessageBox("OK", &seen);
  // The CR LF pair arrives in the box as a single LF.
  services.ShowInformation("First line\r\nSecond line");
  EXPECT_EQ(seen, "First line\nSecond line");
}

// The help window closes with Escape.
TEST(QtUiServices, HelpWindowClosesWithEscape) {
  QTemporaryDir help;
  ASSERT_TRUE(help.isValid());
  // The help folder holds one HTML file per topic, named by the topic number, so topic 7 is read
  // from 7.html.
  std::ofstream(help.filePath("7.html").toStdString()) << "<html><body><p>Topic seven</p></body></html>";
  QtUiServices services;
  services.SetHelpFolder(help.path().toStdString());
  services.ShowHelpTopic(7);
  QWidget* view = nullptr;
  // ShowHelpTopic returns no widget, so the view is found among the top-level widgets as a visible
  // window whose title ends in " Help"; the last match wins.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().endsWith(" Help")) view = w;
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  // QPointer turns null if Escape deletes the view, so the check below holds whether the view is
  // closed by hiding or by deletion.
  QPointer<QWidget> watched(view);
  view->activateWindow();
  QTest::keyClick(view, Qt::Key_Escape);
  // A deleteLater only takes effect when deferred deletions are processed, which this flushes
  // without running a full event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull() || !watched->isVisible());
}

// A hidden choice is not shown, and its checked state comes back as given.
TEST(QtUiServices, ChecksHideAHiddenChoiceAndKeepItsState) {
  QtUiServices services;
  std::vector<QString> visible;
  // Capturing by reference is sound here because ChooseChecks blocks until the dialog is accepted,
  // so visible outlives the callback.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (auto* box : dialog->findChildren<QCheckBox*>()) {
      // Visibility is read while the dialog is shown, so a hidden choice's box is left out of the
      // list.
      if (box->isVisible()) visible.push_back(box->text());
      box->setChecked(false);  // the user unticks every box there is
    }
    dialog->accept();
  });
  // The second choice is the hidden one; the result holds one state per choice, in the order
  // given.
  const auto states = services.ChooseChecks("Output Dialog", {{"Shown", true}, {"Hidden", true, true, true}});
  ASSERT_TRUE(states);
  // Both boxes were unticked, yet the hidden choice comes back true, the state it was given.
  EXPECT_EQ(*states, (std::vector<bool>{false, true}));
  EXPECT_EQ(visible, std::vector<QString>{"Shown"});
}

// The report window stays on top of the main window: its file and print
// dialogs belong to it, so they open over it and not behind it.
TEST(QtUiServices, ChoicesOfTheModalReportOpenOverIt) {
  QMainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtUiServices services;
  services.SetParentWindow(&window);
  TReportDlg report(services);
  ASSERT_TRUE(report.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  report.setWindowModality(Qt::ApplicationModal);  // as shown by its callers
  report.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
  // ParentsOfReportChoices reports which widget parents the report's open, save and print dialogs;
  // all three must be the report itself.
  const test::ReportChoiceParents parents = test::ParentsOfReportChoices(report);
  EXPECT_EQ(parents.open, &report);
  EXPECT_EQ(parents.save, &report);
  EXPECT_EQ(parents.print, &report);
  // So do its messages.
  QWidget* boxParent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    boxParent = box->parentWidget();
    box->accept();
  });
  services.ShowError("The file cannot be written.");
  // Although SetParentWindow named the main window, the error box goes to the shown modal report.
  EXPECT_EQ(boxParent, &report);
  report.hide();
}

TEST(QtUiServices, StopButtonSetsTheStopFlag) {
  QPushButton stop("Stop");
  QtUiServices services;
  // Clicking the button wired by SetStopButton sets the flag that StopRequested reads; before any
  // click it is false.
  services.SetStopButton(&stop);
  EXPECT_FALSE(services.StopRequested());
  stop.click();
  EXPECT_TRUE(services.StopRequested());
}

TEST(QtUiServices, ProgressAndStatusGoToTheActiveSecondWindow) {
  QWidget main, second;
  QLabel mainText(&main), secondText(&second);
  QProgressBar mainMeter(&main), secondMeter(&second);
  // Both meters start hidden, so visibility afterwards shows which one ShowProgress used.
  mainMeter.hide();
  secondMeter.hide();
  QtUiServices services;
  services.SetStatusLabel(&mainText);
  services.SetProgressBar(&mainMeter);
  // SetSecondaryPanel gives the second window its own label and meter; output goes to whichever of
  // the two windows is active.
  services.SetSecondaryPanel(&second, &secondText, &secondMeter);
  main.show();
  second.show();
  struct Step {
    QWidget* active;
    QLabel* text;
    QProgressBar* meter;
  };
  // The first step activates the second window, the next the main one, so the routing is checked
  // in both directions.
  for (const Step& step : {Step{&second, &secondText, &secondMeter}, Step{&main, &mainText, &mainMeter}}) {
    step.active->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(step.active));
    QLabel* other = step.text == &mainText ? &secondText : &mainText;
    // The other window's label is cleared so text left from the previous step cannot pass as
    // output sent there.
    other->clear();
    services.SetStatusText("Read matrix");
    // 42.4 shows as 42 on the meter, as the value check expects; ShowProgress(0) then hides the
    // meter again.
    services.ShowProgress(42.4);
    EXPECT_EQ(step.text->text(), "Read matrix");
    EXPECT_TRUE(other->text().isEmpty());
    EXPECT_TRUE(step.meter->isVisible());
    EXPECT_EQ(step.meter->value(), 42);
    services.ShowProgress(0);
    EXPECT_FALSE(step.meter->isVisible());
  }
}

TEST(QtUiServices, FiltersListBothLetterCases) {
  // The '|' separated name and pattern pairs become ';;' separated Qt filters; a pattern gains its
  // upper-case form, e.g. *.cat adds *.CAT, while * stays alone.
  EXPECT_EQ(ToQtFilter("Dictionaries (*.cat)|*.cat|All files|*"),
            "Dictionaries (*.cat *.CAT);;All files (*)");
}

TEST(QtUiServices, PrintChoiceOffersThePagesAndNamedPrintersNeedNoDialog) {
  QtUiServices ui;
  // The print dialog offers pages 1 to the last; cancelled, nothing.
  int minPage = 0, maxPage = 0;
  bool rangeOffered = false;
  // The dialog's page range is read and the dialog rejected from the timer; rejecting makes
  // ChoosePrinter return empty.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    minPage = dialog->minPage();
    maxPage = dialog->maxPage();
    rangeOffered = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
    dialog->reject();
  });
  PrintChoice choice;
  // lastPage 7 sets the range the print dialog offers, pages 1 to 7.
  choice.lastPage = 7;
  EXPECT_FALSE(ui.ChoosePrinter(choice));
  EXPECT_EQ(minPage, 1);
  EXPECT_EQ(maxPage, 7);
  EXPECT_TRUE(rangeOffered);

  // A printer chosen in the caller's own dialog: made without a dialog (a
  // dialog would wait here for an answer that never comes).
  PrintChoice named;
  // No timer is queued for this call, so a dialog opened here would block the test.
  named.printerName = "office";
  const auto target = ui.ChoosePrinter(named);
  ASSERT_TRUE(target);
  ASSERT_TRUE(target->device);
  EXPECT_FALSE(target->preview);
  // Neither a preview nor a PDF file: output goes straight to the named printer's device.
  EXPECT_TRUE(target->pdfFile.empty());
}

// A PDF file named without its extension: the file dialog adds it before
// asking whether to replace the file, so an existing "x.pdf" is not
// replaced unasked.
TEST(QtUiServices, PdfFileNameGetsItsExtensionBeforeTheReplaceQuestion) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path existing = std::filesystem::path(dir.path().toStdString()) / "x.pdf";
  std::ofstream(existing) << "old";
  QString question;
  bool typed = false;
  // A repeating 5 ms timer is used because two modal windows come in turn, first the file dialog
  // and then the replace question raised from inside it.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      poll.stop();
      question = box->text();
      // Answering Yes to the replace question lets ChoosePrinter return the existing path.
      box->button(QMessageBox::Yes)->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !typed) {
      typed = true;
      files->setDirectory(dir.path());
      // fileNameEdit is the object name of the name field in Qt's own file dialog; the name is
      // typed without .pdf.
      auto* name = files->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText("x");
      // accept is queued so it runs after this tick returns, from the dialog's own loop.
      QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    }
  });
  poll.start();
  QtUiServices ui;
  PrintChoice choice;
  choice.printerName = "PDF file";
  choice.toPdfFile = true;
  const auto target = ui.ChoosePrinter(choice);
  poll.stop();
  ASSERT_TRUE(target);
  // The returned path ends in the added .pdf and the question named x.pdf, so the extension was
  // added before asking.
  EXPECT_EQ(target->pdfFile, existing);
  EXPECT_TRUE(question.contains("x.pdf")) << question.toStdString();
}

}  // namespace
}  // namespace lexi
