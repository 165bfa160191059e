/*
 * Measures the time since the last pump on the services' steady clock; Pump runs queued events,
 * then restarts the interval and counts the pump.
 */
#include "engine/EventPump.h"

namespace lexi {

EventPump::EventPump(UiServices& ui, std::chrono::milliseconds interval)
    : ui_(ui), interval_(interval), last_(ui.SteadyNow()) {}

bool EventPump::Due() { return ui_.SteadyNow() - last_ >= interval_; }

void EventPump::Pump() {
  ui_.ProcessEvents();
  last_ = ui_.SteadyNow();
  ++pumps_;
}

}  // namespace lexi
