#include "maps/HugePageBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace lexi {

void FreeHugePageBlock::operator()(void* p) const { std::free(p); }

void* AllocateHugePageBlock(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, rounded == 0 ? kHugePage : rounded) != 0) throw std::bad_alloc();
  madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
  return block;
}

}  // namespace lexi
