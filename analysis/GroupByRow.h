#pragma once
// Items gathered in one pass over the per-case records (case by case),
// regrouped by the table row they belong to.
#include <cstddef>
#include <vector>

namespace lexi {

// A stable counting sort of `items` by rowOf(item) (0 .. rows - 1): the
// items of row r, converted by make, are out[start[r] .. start[r + 1]) in
// their order in `items`. `items` is emptied (its memory given back).
template <class Item, class Out, class RowOf, class Make>
void GroupByRow(std::vector<Item>& items, size_t rows, RowOf rowOf, Make make, std::vector<Out>& out,
                std::vector<size_t>& start) {
  start.assign(rows + 1, 0);
  for (const Item& item : items) ++start[static_cast<size_t>(rowOf(item)) + 1];
  for (size_t r = 0; r < rows; ++r) start[r + 1] += start[r];
  out.resize(items.size());
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  for (const Item& item : items) out[fill[static_cast<size_t>(rowOf(item))]++] = make(item);
  std::vector<Item>().swap(items);
}

}  // namespace lexi
