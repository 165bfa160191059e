#include "engine/UiServices.h"

#include <random>

namespace lexi {

uint32_t UiServices::RandomSeed() {
  std::random_device rd;
  return rd();
}

}  // namespace lexi
