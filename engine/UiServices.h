#pragma once
// The one way the core talks to the user: messages, prompts, progress, the
// status line, the Stop button, event pumping, the clock and random seeds.
// The window side implements it with Qt (mainwin/ui/QtUiServices); tests use
// a scripted implementation that answers from a queue and records every text.
// All texts are cp1252, like every engine string.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PassOwner.h"

namespace lexi {

enum class YesNoCancel { Yes, No, Cancel };

// One entry of a check-box choice (e.g. the outputs offered at Close).
struct CheckChoice {
  std::string caption;
  bool checked = false;
  bool enabled = true;
  // Not shown to the user; its checked state is chosen as given.
  bool hidden = false;
  // The information shown beside the box (empty: none).
  std::string label = {};
};

// The window of a check-box choice: its caption, the caption of the group
// that frames the boxes (empty: no group) and its help topic (0: no help
// button).
struct CheckDialog {
  CheckDialog(std::string caption_ = {}, std::string group_ = {}, int helpTopic_ = 0)
      : caption(std::move(caption_)), group(std::move(group_)), helpTopic(helpTopic_) {}
  CheckDialog(const char* caption_) : caption(caption_) {}
  std::string caption;
  std::string group;
  int helpTopic = 0;
};

struct FileChoice {
  std::string caption;                 // dialog title
  std::string filter;                  // "Dictionaries (*.CAT *.cat)|..." style, "|" separated pairs
  std::filesystem::path initialFolder;
  std::string initialName;
  std::string defaultExtension;        // without the dot
  int filterIndex = 1;                 // the filter entry the dialog opens on (1-based)
};

// A printout asks for its printer: every printout shows the print dialog
// (a Linux machine has no dependable default printer), unless the caller's
// own dialog chose the printer already.
struct PrintChoice {
  int lastPage = 0;         // above 0: the dialog offers the pages 1 .. lastPage
  std::string printerName;  // chosen already in the caller's own dialog: no dialog
  bool preview = false;     // a print preview is wanted: its window asks for the printer
  // The caller's own dialog chose printing into a PDF file: its name is
  // asked (printerName is then that entry's caption).
  bool toPdfFile = false;
  // The printer the caller's own dialog configured (its page setup kept);
  // opaque to the core, like PrintTarget::device.
  std::shared_ptr<void> device = {};
};

// Where a printout goes, as the dialog left it.
struct PrintTarget {
  int fromPage = 0;                  // 0, 0: every page
  int toPage = 0;
  std::filesystem::path pdfFile;     // print into this PDF file instead of a printer
  bool preview = false;              // show the printout in a preview window first
  // The window side's configured printer; opaque to the core, read only by
  // the printing routines (engine/ui/Printing).
  std::shared_ptr<void> device;
};

class UiServices {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~UiServices() = default;

  // Messages. ShowError beeps first.
  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowInformation(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual YesNoCancel AskYesNoCancel(const std::string& text) = 0;
  // A question answered by one of named buttons with their own captions;
  // returns the index of the chosen button, or -1 when the box is closed.
  virtual int ChooseButton(const std::string& caption, const std::string& text,
                           const std::vector<std::string>& buttons) = 0;
  // A line of text; nothing when cancelled.
  virtual std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) = 0;
  // A set of check boxes; the new states, or nothing when cancelled.
  virtual std::optional<std::vector<bool>> ChooseChecks(const CheckDialog& dialog,
                                                        const std::vector<CheckChoice>& choices) = 0;
  virtual std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice& choice) = 0;
  // chosenEntry, when given, receives the filter entry (1-based) chosen
  // in the dialog.
  virtual std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice& choice,
                                                              int* chosenEntry = nullptr) = 0;
  virtual void ShowHelpTopic(int topic) = 0;
  // The print dialog (`PrintDialog1` with page numbers, `PrintDialog2`
  // without); nothing when cancelled. Services without a printer cancel.
  virtual std::optional<PrintTarget> ChoosePrinter(const PrintChoice&) { return std::nullopt; }

  // Progress and status.
  virtual void ShowProgress(double percent) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetStopButtonVisible(bool visible) = 0;
  // Lets queued window messages run (the Stop button's click among them).
  // The pass owner sees the pump, so that a pass started by a click in it
  // is known to start inside a running pass.
  void ProcessEvents() {
    struct Pump {
      PassOwner& o;
      ~Pump() { o.LeavePump(); }
    } pump{Passes()};
    pump.o.EnterPump();
    PumpEvents();
  }
  // The system's beep (a request refused while another one runs).
  virtual void Beep() {}
  // The notice that a spelling dictionary is missing ("Dictionary not
  // found!"), its panel reading text. Without a window of its own it is
  // an information message.
  virtual void ShowDictNotFound(const std::string& text) { ShowInformation(text); }
  // The user's decimal separator (one cp1252 character). Only the delimited
  // export of the data matrix writes numbers with it; everything else
  // writes ".".
  virtual char DecimalSeparator() { return '.'; }
  // A day in the user's short date format (cp1252); the printouts' footers
  // date themselves with it. Here: year-month-day in local time.
  virtual std::string ShortDate(std::chrono::system_clock::time_point when);

  // The stop flag: set by the Stop button, cleared by each pass when it
  // starts and when it ends (PassRun).
  bool StopRequested() const { return passes_->StopRequested(); }
  void SetStopRequested(bool value) { passes_->SetStopRequested(value); }

  // The owner of "a pass is running" and of the stop flag. Services that
  // stand for another's window share its owner (SharePassesWith).
  PassOwner& Passes() { return *passes_; }
  const PassOwner& Passes() const { return *passes_; }
  void SharePassesWith(UiServices& other) { passes_ = other.passes_; }

  // The time the user spent answering the questions and reading the
  // messages of the passes (each timed by an AnsweringUser): a pass's
  // processing time leaves it out.
  Clock::duration AnsweringTime() const { return answering_; }
  void AddAnsweringTime(Clock::duration d) { answering_ += d; }

  // Time and randomness come from here so tests can fix them.
  virtual Clock::time_point SteadyNow() { return Clock::now(); }
  virtual std::chrono::system_clock::time_point WallNow() { return std::chrono::system_clock::now(); }
  virtual uint32_t RandomSeed();

 protected:
  // The implementation's event pumping (called by ProcessEvents).
  virtual void PumpEvents() = 0;

 private:
  std::shared_ptr<PassOwner> passes_ = std::make_shared<PassOwner>();
  Clock::duration answering_{};
};

// Times a question or a message box for UiServices::AnsweringTime.
class AnsweringUser {
 public:
  explicit AnsweringUser(UiServices& ui) : ui_(ui), start_(ui.SteadyNow()) {}
  ~AnsweringUser() { ui_.AddAnsweringTime(ui_.SteadyNow() - start_); }
  AnsweringUser(const AnsweringUser&) = delete;
  AnsweringUser& operator=(const AnsweringUser&) = delete;

 private:
  UiServices& ui_;
  UiServices::Clock::time_point start_;
};

// Services that answer nothing and show nothing: for runs without a window
// (benchmarks). Questions get their default answer.
class SilentUiServices : public UiServices {
 public:
  void ShowError(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  YesNoCancel AskYesNoCancel(const std::string&) override { return YesNoCancel::Cancel; }
  int ChooseButton(const std::string&, const std::string&, const std::vector<std::string>&) override { return -1; }
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::vector<bool>> ChooseChecks(const CheckDialog&, const std::vector<CheckChoice>&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> ChooseOpenFile(const FileChoice&) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseSaveFile(const FileChoice&, int* = nullptr) override {
    return std::nullopt;
  }
  void ShowHelpTopic(int) override {}
  void ShowProgress(double) override {}
  void SetStatusText(const std::string&) override {}
  void SetStopButtonVisible(bool) override {}

 protected:
  void PumpEvents() override {}
};

}  // namespace lexi
