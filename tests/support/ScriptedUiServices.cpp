/*
 * Stands in for the program's user-interface services in tests by recording and answering instead
 * of showing windows. Each message or prompt is appended to `shown` with a kind prefix, and each
 * prompt takes the next answer from the queue through Next. Expect then checks that the answer is
 * of the kind the prompt returns. Progress and event-pump calls share one counter that can request
 * Stop. The clocks, seed, decimal separator and date format come from public fields the test sets
 * before the code under test runs.
 */
#include "tests/support/ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <ctime>

namespace lexi::test {

// Matches substrings of whole recorded lines, so a fragment may include the kind prefix, e.g.
// "ask: Save" matches only a yes/no question.
bool ScriptedUiServices::Saw(const std::string& fragment) const {
  for (const auto& s : shown)
    if (s.find(fragment) != std::string::npos) return true;
  return false;
}

// onPrompt runs before the queue is looked at, so it also runs for a prompt that then fails. An
// empty queue adds a non-fatal failure and yields nullopt, which the file prompts treat as Cancel
// and the others turn into their fallback.
ScriptedUiServices::Answer ScriptedUiServices::Next(const std::string& what) {
  if (onPrompt) onPrompt();
  if (answers_.empty()) {
    ADD_FAILURE() << "Unexpected prompt, no answer queued: " << what;
    return std::nullopt;
  }
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

// A mismatched kind is a non-fatal failure; the fallback lets the code under test run on so later
// checks still report.
template <typename T>
static T Expect(const ScriptedUiServices::Answer& a, const std::string& what, T fallback) {
  if (const T* v = std::get_if<T>(&a)) return *v;
  ADD_FAILURE() << "Queued answer has the wrong kind for prompt: " << what;
  return fallback;
}

// An error counts as a beep as well, so `beeps` adds up errors and explicit Beep calls.
void ScriptedUiServices::ShowError(const std::string& text) {
  ++beeps;
  shown.push_back("error: " + text);
}
void ScriptedUiServices::ShowInformation(const std::string& text) { shown.push_back("info: " + text); }
void ScriptedUiServices::ShowWarning(const std::string& text) { shown.push_back("warning: " + text); }

bool ScriptedUiServices::AskYesNo(const std::string& text) {
  shown.push_back("ask: " + text);
  return Expect<bool>(Next(text), text, false);
}

YesNoCancel ScriptedUiServices::AskYesNoCancel(const std::string& text) {
  shown.push_back("ask: " + text);
  return Expect<YesNoCancel>(Next(text), text, YesNoCancel::Cancel);
}

// With caption "Save", text "Keep?" and buttons Yes and No, this records "choose: Save: Keep?
// [Yes] [No]". Only the text is named when the answer fails, and the fallback is -1.
int ScriptedUiServices::ChooseButton(const std::string& caption, const std::string& text,
                                     const std::vector<std::string>& buttons) {
  std::string line = "choose: " + caption + ": " + text;
  for (const auto& b : buttons) line += " [" + b + "]";
  shown.push_back(line);
  return Expect<int>(Next(text), text, -1);
}

// A queued nullopt means the user cancelled; an answer of the wrong kind returns the initial text.
std::optional<std::string> ScriptedUiServices::InputText(const std::string& caption, const std::string& prompt,
                                                         const std::string& initial) {
  shown.push_back("input: " + caption + ": " + prompt);
  Answer a = Next(prompt);
  if (std::holds_alternative<std::nullopt_t>(a)) return std::nullopt;
  return Expect<std::string>(a, prompt, initial);
}

// The line lists only visible boxes, with no space between the mark and the caption. A checked box
// "Bold" with label "B" gives " [xBold <B>]", and an unchecked disabled "Italic" gives " [
// -Italic]".
std::optional<std::vector<bool>> ScriptedUiServices::ChooseChecks(const CheckDialog& dialog,
                                                                  const std::vector<CheckChoice>& choices) {
  const std::string& caption = dialog.caption;
  std::string line = "checks: " + caption;
  if (!dialog.group.empty()) line += " {" + dialog.group + "}";
  if (dialog.helpTopic > 0) line += " (help " + std::to_string(dialog.helpTopic) + ")";
  for (const auto& c : choices)
    if (!c.hidden)
      line += std::string(" [") + (c.checked ? "x" : " ") + (c.enabled ? "" : "-") + c.caption +
              (c.label.empty() ? "" : " <" + c.label + ">") + "]";
  shown.push_back(line);
  Answer a = Next(caption);
  if (std::holds_alternative<std::nullopt_t>(a)) return std::nullopt;
  // The answer covers every choice; a hidden one keeps its given state.
  std::vector<bool> states = Expect<std::vector<bool>>(a, caption, {});
  // The queued vector is indexed over all choices, hidden ones included, and each hidden position
  // is overwritten with its given state. A shorter answer is returned as it is, and entries past
  // the last choice are kept.
  for (std::size_t i = 0; i < choices.size() && i < states.size(); ++i)
    if (choices[i].hidden) states[i] = choices[i].checked;
  return states;
}

// The choice is stored before the answer is read, so lastOpenChoice is set even when the test
// cancels.
std::optional<std::filesystem::path> ScriptedUiServices::ChooseOpenFile(const FileChoice& choice) {
  shown.push_back("open: " + choice.caption);
  lastOpenChoice = choice;
  Answer a = Next(choice.caption);
  if (std::holds_alternative<std::nullopt_t>(a)) return std::nullopt;
  return Expect<std::filesystem::path>(a, choice.caption, {});
}

// The entry starts as the filter the dialog opened on, and only a SavedAs answer replaces it. A
// bare path keeps filterIndex, and a cancel leaves *chosenEntry untouched.
std::optional<std::filesystem::path> ScriptedUiServices::ChooseSaveFile(const FileChoice& choice, int* chosenEntry) {
  shown.push_back("save: " + choice.caption);
  lastSaveChoice = choice;
  Answer a = Next(choice.caption);
  if (std::holds_alternative<std::nullopt_t>(a)) return std::nullopt;
  if (chosenEntry) *chosenEntry = choice.filterIndex;
  if (const SavedAs* s = std::get_if<SavedAs>(&a)) {
    if (chosenEntry) *chosenEntry = s->entry;
    return s->path;
  }
  return Expect<std::filesystem::path>(a, choice.caption, {});
}

void ScriptedUiServices::ShowHelpTopic(int topic) { shown.push_back("help: " + std::to_string(topic)); }

// With no printer name and lastPage 5, this records "print: pages 1-5", while the name used in
// failure messages is "print pages 1-5".
std::optional<PrintTarget> ScriptedUiServices::ChoosePrinter(const PrintChoice& choice) {
  const std::string what = choice.printerName.empty() ? "pages 1-" + std::to_string(choice.lastPage) : choice.printerName;
  shown.push_back("print: " + what);
  Answer a = Next("print " + what);
  if (std::holds_alternative<std::nullopt_t>(a)) return std::nullopt;
  return Expect<PrintTarget>(a, "print " + what, PrintTarget{});
}

// ShowProgress and PumpEvents share one count. With stopAfterCalls 3, the third call of either
// kind requests Stop, and every later call requests it again because the count only grows.
void ScriptedUiServices::CountCall() {
  ++calls_;
  if (stopAfterCalls > 0 && calls_ >= stopAfterCalls) SetStopRequested(true);
}

void ScriptedUiServices::ShowProgress(double percent) {
  progress.push_back(percent);
  CountCall();
}

void ScriptedUiServices::SetStatusText(const std::string& text) { statusTexts.push_back(text); }
void ScriptedUiServices::SetStopButtonVisible(bool visible) { stopButtonVisible = visible; }

// The count goes up before the hook runs, so onProcessEvents sees the new call count and any Stop
// that this call requested.
void ScriptedUiServices::PumpEvents() {
  ++processEventsCalls;
  CountCall();
  if (onProcessEvents) onProcessEvents();
}

// The day is taken in UTC through gmtime_r, so the result does not depend on the machine's time
// zone. strftime returns the number of characters written, and the string is built from exactly
// that many; a result that does not fit in 64 characters makes strftime return 0, giving an empty
// string.
std::string ScriptedUiServices::ShortDate(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm day{};
  gmtime_r(&t, &day);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, shortDateFormat.c_str(), &day));
}

// The step is added before the reading is returned. With a 10 ms step, two readings give start +
// 10 ms and start + 20 ms; with no step, only Advance moves the clock.
UiServices::Clock::time_point ScriptedUiServices::SteadyNow() {
  if (!useFakeClock) return Clock::now();
  fakeSteadyNow += fakeClockStep;
  return fakeSteadyNow;
}

// The fake wall clock never moves by itself; only the test changes fakeWallNow.
std::chrono::system_clock::time_point ScriptedUiServices::WallNow() {
  return useFakeClock ? fakeWallNow : std::chrono::system_clock::now();
}

}  // namespace lexi::test
