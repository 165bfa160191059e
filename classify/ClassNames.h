#pragma once
// The class names of a classifier: kept in the user-locale order of the word
// lists (TS_StringList's collation), names equal by that order in byte order,
// and looked up exactly, so that names differing only in letter case stay
// two classes.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lexi {

class ClassNames {
 public:
  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Name(int index) const { return names_[static_cast<size_t>(index)]; }
  // The position of exactly this name, or -1.
  int IndexOf(std::string_view name) const;
  // Adds the name at its place (it must not be there yet); returns the
  // position. Positions after it move up by one.
  int Insert(const std::string& name);
  void Clear();

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
};

}  // namespace lexi
