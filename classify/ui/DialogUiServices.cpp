/*
 * Puts progress and status on the window's own widgets. Progress is clamped to 0..100 and rounded,
 * so 99.6 becomes 100; a null or deleted widget skips the call.
 */
#include "classify/ui/DialogUiServices.h"

#include <cmath>

#include "engine/ui/QtText.h"

namespace lexi {

void DialogUiServices::ShowProgress(double percent) {
  if (meter_) meter_->setValue(static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0))));
}

void DialogUiServices::SetStatusText(const std::string& text) {
  if (status_) status_->setText(ToQString(text));
}

}  // namespace lexi
