/*
 * Wraps the program's UiServices for one window. Every prompt, file or printer choice, help topic,
 * clock, date format, separator and random seed is forwarded to main. Progress and status text go
 * to this window's meter and label instead. main is held by reference and must outlive this
 * object. The widgets are held through QPointer, so once they are destroyed, progress and status
 * calls do nothing.
 */
#pragma once
// The services a window's own passes use: everything goes to the program's
// services except the progress and the status text, which go to the
// window's own meter and status line.
#include <QLabel>
#include <QProgressBar>
#include <QPointer>

#include "engine/UiServices.h"

namespace lexi {

class DialogUiServices : public UiServices {
 public:
  // meter and status may be null; the calls in the .cpp check them before use.
  DialogUiServices(UiServices& main, QProgressBar* meter, QLabel* status)
      : main_(main), meter_(meter), status_(status) {
    // One pass at a time and one Stop flag, whichever window runs it.
    SharePassesWith(main);
  }

  void ShowError(const std::string& text) override { main_.ShowError(text); }
  void ShowInformation(const std::string& text) override { main_.ShowInformation(text); }
  void ShowWarning(const std::string& text) override { main_.ShowWarning(text); }
  bool AskYesNo(const std::string& text) override { return main_.AskYesNo(text); }
  YesNoCancel AskYesNoCancel(const std::string& text) override { return main_.AskYesNoCancel(text); }
  int ChooseButton(const std::string& caption, const std::string& text,
                   const std::vector<std::string>& buttons) override {
    return main_.ChooseButton(caption, text, buttons);
  }
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
    return main_.InputText(caption, prompt, initial);
  }
  std::optional<std::vector<bool>> ChooseChecks(const CheckDialog& caption,
                                                const std::vector<CheckChoice>& choices) override {
    return main_.ChooseChecks(caption, choices);
  }
  std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) override {
    return main_.ChooseOpenFile(choice);
  }
  std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice, int* chosenEntry) override {
    return main_.ChooseSaveFile(choice, chosenEntry);
  }
  void ShowHelpTopic(int topic) override { main_.ShowHelpTopic(topic); }
  std::optional<PrintTarget> ChoosePrinter(const PrintChoice& choice) override { return main_.ChoosePrinter(choice); }
  void ShowProgress(double percent) override;
  void SetStatusText(const std::string& text) override;
  // Requests to show or hide a Stop button are ignored by this window's services.
  void SetStopButtonVisible(bool) override {}
  // Event pumping is delegated to main's ProcessEvents.
  void PumpEvents() override { main_.ProcessEvents(); }
  void Beep() override { main_.Beep(); }
  // Separator, clocks, dates and seeds come from main, so this window's passes use the same
  // sources as the main window's.
  char DecimalSeparator() override { return main_.DecimalSeparator(); }
  Clock::time_point SteadyNow() override { return main_.SteadyNow(); }
  std::chrono::system_clock::time_point WallNow() override { return main_.WallNow(); }
  std::string ShortDate(std::chrono::system_clock::time_point when) override { return main_.ShortDate(when); }
  uint32_t RandomSeed() override { return main_.RandomSeed(); }

 private:
  // Held by reference: the program's services must outlive this object.
  UiServices& main_;
  // A QPointer turns null when its widget is destroyed, which the null checks in ShowProgress and
  // SetStatusText rely on.
  QPointer<QProgressBar> meter_;
  QPointer<QLabel> status_;
};

}  // namespace lexi
