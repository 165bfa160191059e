/*
 * Keeps class names in a sorted vector alongside a hash index that maps each exact name to its
 * position. Insert keeps the two in step.
 */
#include "classify/ClassNames.h"

#include <algorithm>

#include "engine/WordLists.h"

namespace lexi {

int ClassNames::IndexOf(std::string_view name) const {
  const auto it = index_.find(std::string(name));
  return it == index_.end() ? -1 : it->second;
}

int ClassNames::Insert(const std::string& name) {
  const auto before = [](const std::string& a, const std::string& b) {
    // Names that the locale order calls equal are ordered by bytes, so "a" and "A" always get the
    // same order.
    const int c = CompareUserLocale(a, b);
    return c != 0 ? c < 0 : a < b;
  };
  const auto at = std::lower_bound(names_.begin(), names_.end(), name, before);
  const int position = static_cast<int>(at - names_.begin());
  names_.insert(at, name);
  // Every stored position at or after the new one moves up by one, which takes a pass over the
  // whole index on each insert.
  for (auto& [key, i] : index_)
    if (i >= position) ++i;
  index_[name] = position;
  return position;
}

void ClassNames::Clear() {
  names_.clear();
  index_.clear();
}

}  // namespace lexi
