#pragma once
// Throttled event pumping for long operations in the user-interface thread.
//
// A long loop (the word count, the crosstab, the clustering, ...) calls
// Point() where it would let queued window messages run and repaint its
// status (every N records or tokens). Point() polls the stop flag every
// time, but shows the status and pumps events only when `interval` has
// passed since the last pump, so a long count spends its time counting.
// Nothing else in the core pumps events. The clock is the services' one.
#include <chrono>

#include "engine/UiServices.h"

namespace lexi {

class EventPump {
 public:
  static constexpr std::chrono::milliseconds kDefaultInterval{100};

  // The interval starts now: the first pump comes after one interval.
  explicit EventPump(UiServices& ui, std::chrono::milliseconds interval = kDefaultInterval);

  // A pump point. When the interval has passed: show() (status line,
  // progress meter), then ui.ProcessEvents(). Returns StopRequested.
  template <class ShowStatus>
  bool Point(ShowStatus&& show) {
    if (Due()) {
      show();
      Pump();
    }
    return ui_.StopRequested();
  }
  // A pump point with nothing to show.
  bool Point() {
    if (Due()) Pump();
    return ui_.StopRequested();
  }

  // True when the interval has passed since the last pump.
  bool Due();
  // Pumps now (for the end of a phase) and restarts the interval.
  void Pump();

  UiServices& Ui() const { return ui_; }
  long long Pumps() const { return pumps_; }

 private:
  UiServices& ui_;
  UiServices::Clock::duration interval_;
  UiServices::Clock::time_point last_;
  long long pumps_ = 0;
};

}  // namespace lexi
