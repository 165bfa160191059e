#pragma once
// The header of a single-order index file ".IDX" (compact and non-compact):
// its key expression, FOR condition and direction. Only the header is read;
// the order itself is built in memory by evaluating the expressions
// (RecordOrder), and the file is never written.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/RecordOrder.h"

namespace lexi {

class IdxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IdxHeader {
  bool compact = false;
  bool unique = false;
  bool descending = false;  // only the compact layout stores a direction
  uint16_t keyLength = 0;
  std::string keyExpression;  // trimmed
  std::string forExpression;  // trimmed; empty when the index has no FOR condition
};

// Reads the header from the first bytes of the file (at least 512, 1024 for
// the compact layout). Throws IdxError for anything that is not a readable
// single-order index header; never reads beyond bytes.
IdxHeader ParseIdxHeader(std::string_view bytes);
// Throws IdxError when the file cannot be read, naming the path.
IdxHeader ReadIdxHeader(const std::filesystem::path& path);

// The order the index describes, built over table: its key and FOR condition
// evaluated on every record, in its direction. Throws XbaseExprError when
// an expression cannot be read against the table.
RecordOrder OrderFromIdx(XbaseTable& table, const IdxHeader& header, std::string name,
                         const XbaseSettings& settings = {});

}  // namespace lexi
