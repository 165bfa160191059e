#include "engine/PassOwner.h"

#include "engine/UiServices.h"

namespace lexi {

std::string PassRefusedMessage(const std::string& runningPass) {
  return runningPass + " is running. Wait until it ends, or press Stop.";
}

PassRun::PassRun(UiServices& ui, std::string_view name) : PassRun(ui, name, false) {}

PassRun::PassRun(UiServices& ui, std::string_view name, bool quietRefusal) : owner_(ui.Passes()), role_(Role::Outer) {
  PassOwner& o = owner_;
  if (o.nesting_ == 0) {
    o.name_ = std::string(name);
    o.nesting_ = 1;
    o.ownerPumpDepth_ = o.pumpDepth_;
    o.stop_ = false;
    return;
  }
  if (!o.Refuses()) {
    // Started by the running pass itself: one of its steps.
    role_ = Role::Joined;
    ++o.nesting_;
    return;
  }
  // Started by a click while the running pass let window events run.
  role_ = Role::Refused;
  if (!quietRefusal) {
    ui.Beep();
    ui.ShowInformation(PassRefusedMessage(o.name_));
  }
}

PassRun::~PassRun() {
  if (role_ == Role::Refused) return;
  PassOwner& o = owner_;
  --o.nesting_;
  if (role_ != Role::Outer) return;
  o.lastStopped_ = o.stop_;
  o.stop_ = false;
  o.name_.clear();
  o.nesting_ = 0;
}

}  // namespace lexi
