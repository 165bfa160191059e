/*
 * Gives UiServices its two out-of-line virtual defaults: a seed drawn from std::random_device and
 * a year-month-day date in local time.
 */
#include "engine/UiServices.h"

#include <ctime>
#include <random>

namespace lexi {

uint32_t UiServices::RandomSeed() {
  std::random_device rd;
  return rd();
}

std::string UiServices::ShortDate(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return std::string(text, n);
}

}  // namespace lexi
