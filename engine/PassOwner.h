#pragma once
// The one record of "a pass is running" and of the Stop flag, for every
// long pass of the program (the word count, the crosstab, clustering, maps,
// searches, classification, the spell walk, the case filter, ...).
//
// A pass takes a PassRun when it starts. While it runs it pumps window
// events, so the user can press Stop, and can also click something that
// starts another pass: such a pass, started from inside the running one's
// event pump, is refused with a message instead of running on the shared
// Stop flag and the shared lists. A pass that the running pass starts
// itself, not from its pump (a count that a search needs first), joins it
// as a step of the same pass.
//
// The outermost PassRun clears the running state and the Stop flag on
// every way out, an exception too, so that a stopped pass leaves nothing
// set behind it.
#include <string>
#include <string_view>

namespace lexi {

class UiServices;

// The passes, by the names the refusal message gives them.
inline constexpr std::string_view kWordCountPass = "The word count";
inline constexpr std::string_view kCrosstabPass = "The crosstab";
inline constexpr std::string_view kClusteringPass = "The clustering";
inline constexpr std::string_view kMapPass = "The map";
inline constexpr std::string_view kHeatMapPass = "The heat map";
inline constexpr std::string_view kSuggestPass = "The search for suggested words";
inline constexpr std::string_view kVocabularyPass = "The vocabulary search";
inline constexpr std::string_view kReplacementPass = "The word replacement";
inline constexpr std::string_view kPhrasePass = "The phrase search";
inline constexpr std::string_view kKwicPass = "The key-word-in-context search";
inline constexpr std::string_view kRetrievalPass = "The keyword retrieval";
inline constexpr std::string_view kCodingPass = "The coding of hits";
inline constexpr std::string_view kClassificationPass = "The classification";
inline constexpr std::string_view kSpellPass = "The spell check";
inline constexpr std::string_view kCaseFilterPass = "The case filter";
inline constexpr std::string_view kDictionaryBuilderPass = "The dictionary-building program";

class PassOwner {
 public:
  // A pass (outermost or joined) is running.
  bool Running() const { return nesting_ > 0; }
  // A pass started now would be refused: one runs and lets window events
  // run (this is one of them).
  bool Refuses() const { return nesting_ > 0 && pumpDepth_ > ownerPumpDepth_; }
  // The name of the running outermost pass ("" when none runs).
  const std::string& RunningPass() const { return name_; }

  // The Stop flag: set by the Stop button, cleared when a pass starts and
  // when it ends.
  bool StopRequested() const { return stop_; }
  void SetStopRequested(bool value) { stop_ = value; }

  // Whether the last outermost pass ended with Stop pressed (its callers
  // read this after the flag itself was cleared).
  bool LastPassStopped() const { return lastStopped_; }

  // Event pumping of the services (UiServices::ProcessEvents).
  void EnterPump() { ++pumpDepth_; }
  void LeavePump() { --pumpDepth_; }

 private:
  friend class PassRun;
  std::string name_;
  int nesting_ = 0;
  int pumpDepth_ = 0;
  int ownerPumpDepth_ = 0;  // the pump depth when the outermost pass began
  bool stop_ = false;
  bool lastStopped_ = false;
};

// The message that refuses a pass while another one runs.
std::string PassRefusedMessage(const std::string& runningPass);

// A pass's hold on the owner, for its whole scope. Test Started() (or the
// object itself) before doing anything: a refused pass has shown its
// message and must return at once.
class PassRun {
 public:
  PassRun(UiServices& ui, std::string_view name);
  // Without a message when refused (the caller tells the user its own way,
  // or a gate already checked Running()).
  PassRun(UiServices& ui, std::string_view name, bool quietRefusal);
  ~PassRun();
  PassRun(const PassRun&) = delete;
  PassRun& operator=(const PassRun&) = delete;

  bool Started() const { return role_ != Role::Refused; }
  explicit operator bool() const { return Started(); }
  // This run began the outermost pass (not a step joined to another).
  bool Outermost() const { return role_ == Role::Outer; }

 private:
  enum class Role { Outer, Joined, Refused };
  PassOwner& owner_;
  Role role_;
};

}  // namespace lexi
