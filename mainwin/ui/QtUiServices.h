#pragma once
// The user-interface services on Qt widgets: message boxes, prompts, file
// dialogs, and the progress meter, status line and Stop button that the
// main window hands over.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "engine/UiServices.h"

namespace lexi {

class QtUiServices : public UiServices {
 public:
  QtUiServices() = default;

  // The window that owns the dialogs, and the controls that show progress.
  void SetParentWindow(QWidget* w) { parent_ = w; }
  QWidget* ParentWindow() const { return parent_; }
  void SetProgressBar(QProgressBar* bar) { progressBar_ = bar; }
  void SetStatusLabel(QLabel* label) { statusLabel_ = label; }
  // The Stop button, whose click sets the stop flag; with a panel, showing Stop hides the panel and puts
  // Stop centred over its place (and hiding it shows the panel again).
  void SetStopButton(QAbstractButton* button, QWidget* panel = nullptr);
  // A second window with its own status text and meter (the dendrogram
  // window): while it is the active window, progress and status texts go
  // there instead.
  void SetSecondaryPanel(QWidget* window, QLabel* status, QProgressBar* meter) {
    secondaryWindow_ = window;
    secondaryStatus_ = status;
    secondaryMeter_ = meter;
  }

  void ShowError(const std::string& text) override;
  void Beep() override;
  // The system locale's separator; "." when it is not one cp1252 character.
  char DecimalSeparator() override;
  void ShowInformation(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  YesNoCancel AskYesNoCancel(const std::string& text) override;
  int ChooseButton(const std::string& caption, const std::string& text,
                   const std::vector<std::string>& buttons) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
  // The output dialog (TOutputDlg) built from the choice.
  std::optional<std::vector<bool>> ChooseChecks(const CheckDialog& dialog,
                                                const std::vector<CheckChoice>& choices) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice, int* chosenEntry = nullptr) override;
  void ShowHelpTopic(int topic) override;
  // `TDictNotFound`, modal, its panel reading text.
  void ShowDictNotFound(const std::string& text) override;
  // QPrintDialog on a printer made here (pages 1 to the last when a count
  // is given); a printer named by the caller is made without a dialog; a
  // preview gets the printer and lets its window ask.
  std::optional<PrintTarget> ChoosePrinter(const PrintChoice& choice) override;
  // The system locale's short date.
  std::string ShortDate(std::chrono::system_clock::time_point when) override;
  void ShowProgress(double percent) override;
  void SetStatusText(const std::string& text) override;
  void SetStopButtonVisible(bool visible) override;
  void PumpEvents() override;

  // Where help topics live: "<helpFolder>/<topic>.html".
  void SetHelpFolder(const std::filesystem::path& folder) { helpFolder_ = folder; }

 private:
  QPointer<QWidget> parent_;
  QPointer<QProgressBar> progressBar_;
  QPointer<QLabel> statusLabel_;
  QPointer<QAbstractButton> stopButton_;
  QPointer<QWidget> stopPanel_;
  std::filesystem::path helpFolder_;
  QPointer<QWidget> secondaryWindow_;
  QPointer<QLabel> secondaryStatus_;
  QPointer<QProgressBar> secondaryMeter_;
  bool SecondaryActive() const;
  // The window message boxes, file, folder and print dialogs belong to: the active modal
  // window, else the active window, else the main window.
  QWidget* DialogParent() const;
};

// Turns a "Name (*.a *.b)|..." filter into Qt's ";;" form, listing each
// extension in both letter cases.
QString ToQtFilter(const std::string& filter);

}  // namespace lexi
