#pragma once
// Large blocks of cells for the clustering matrices, in huge pages where the
// system offers them: at 5,000 items a triangle of cells is 50 to 100 MB,
// and touching it page by page costs more than the work done in it.
#include <cstddef>
#include <memory>

namespace lexi {

struct FreeHugePageBlock {
  void operator()(void* p) const;
};

// An uninitialized block of at least bytes, aligned to a huge page; throws
// bad_alloc.
void* AllocateHugePageBlock(std::size_t bytes);

template <class T>
using HugePageArray = std::unique_ptr<T[], FreeHugePageBlock>;

// count cells of a trivial type T, uninitialized.
template <class T>
HugePageArray<T> MakeHugePageArray(std::size_t count) {
  return HugePageArray<T>(static_cast<T*>(AllocateHugePageBlock(count * sizeof(T))));
}

}  // namespace lexi
