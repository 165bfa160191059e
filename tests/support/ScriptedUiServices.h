#pragma once
// User-interface services for tests: prompts are answered from a queue,
// every text shown is recorded, the clock is fixed, and Stop can be pressed
// after a given number of progress or event-pump calls.
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/UiServices.h"

namespace lexi::test {

// A save dialog's answer with the filter entry chosen in it (a bare path
// keeps the entry the dialog opened on).
struct SavedAs {
  std::filesystem::path path;
  int entry = 1;
};

class ScriptedUiServices : public UiServices {
 public:
  using Answer = std::variant<bool, YesNoCancel, int, std::string, std::vector<bool>,
                              std::filesystem::path, SavedAs, PrintTarget, std::nullopt_t>;

  // Queue the answer of the next prompt. A prompt whose queued answer has
  // the wrong kind, or that finds the queue empty, fails the test.
  void Queue(Answer a) { answers_.push_back(std::move(a)); }
  bool AllAnswersUsed() const { return answers_.empty(); }

  // Every message and prompt text, in order, prefixed with its kind:
  // "error: ", "info: ", "warning: ", "ask: ", "choose: ", "input: ",
  // "checks: ", "open: ", "save: ", "help: ", "print: ".
  std::vector<std::string> shown;
  std::vector<std::string> statusTexts;
  // The last save dialog asked for (its filter and the entry it opened on).
  FileChoice lastSaveChoice;
  // The last open dialog asked for.
  FileChoice lastOpenChoice;
  std::vector<double> progress;
  bool stopButtonVisible = false;
  int processEventsCalls = 0;
  // Run at every ProcessEvents call, when set (a window's state mid-run).
  std::function<void()> onProcessEvents;
  int beeps = 0;
  // Run at every prompt before it is answered, when set (the user taking
  // time to answer).
  std::function<void()> onPrompt;

  // Press Stop once this many ProcessEvents or ShowProgress calls have run
  // (counting both); 0 means never.
  int stopAfterCalls = 0;

  Clock::time_point fakeSteadyNow{};
  // Added to the fake steady clock at every reading (so throttled pumps run).
  Clock::duration fakeClockStep{};
  std::chrono::system_clock::time_point fakeWallNow{};
  uint32_t fixedSeed = 12345;
  // The user's decimal separator that DecimalSeparator answers.
  char decimalSeparator = '.';
  bool useFakeClock = true;

  // True when some recorded text contains `fragment`.
  bool Saw(const std::string& fragment) const;

  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  YesNoCancel AskYesNoCancel(const std::string& text) override;
  int ChooseButton(const std::string& caption, const std::string& text,
                   const std::vector<std::string>& buttons) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
  // Records "checks: " + caption, then "{" + group + "}" and "(help N)"
  // when the window has them, then each shown box as "[x caption]" ("-"
  // after the mark when disabled) with " <label>" when it has one.
  std::optional<std::vector<bool>> ChooseChecks(const CheckDialog& dialog,
                                                const std::vector<CheckChoice>& choices) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice, int* chosenEntry = nullptr) override;
  void ShowHelpTopic(int topic) override;
  // Answered with a queued PrintTarget (a PDF file and a page range) or
  // nullopt (cancel); records "print: pages 1-N" or "print: <printer>".
  std::optional<PrintTarget> ChoosePrinter(const PrintChoice& choice) override;
  void ShowProgress(double percent) override;
  void SetStatusText(const std::string& text) override;
  void SetStopButtonVisible(bool visible) override;
  void PumpEvents() override;
  void Beep() override { ++beeps; }
  Clock::time_point SteadyNow() override;
  std::chrono::system_clock::time_point WallNow() override;
  uint32_t RandomSeed() override { return fixedSeed; }
  char DecimalSeparator() override { return decimalSeparator; }
  // The fake wall clock's day (UTC) through shortDateFormat (strftime).
  std::string ShortDate(std::chrono::system_clock::time_point when) override;
  std::string shortDateFormat = "%d/%m/%Y";

  // Moves the fake steady clock on.
  void Advance(std::chrono::milliseconds ms) { fakeSteadyNow += ms; }

 private:
  Answer Next(const std::string& what);
  void CountCall();
  std::deque<Answer> answers_;
  int calls_ = 0;
};

}  // namespace lexi::test
