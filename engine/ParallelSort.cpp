/*
 * Counts the cores the scheduler lets this process run on, for sorting and merging in parallel.
 */
#include "engine/ParallelSort.h"

#include <sched.h>

namespace lexi {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 1;
  // If the affinity mask cannot be read, the count stays at 1.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) n = CPU_COUNT(&set);
  return std::max(n, 1);
}

}  // namespace lexi
