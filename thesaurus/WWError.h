#pragma once
#include <stdexcept>

namespace lexi {

// An error of the thesaurus database or its data.
class EWWError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lexi
