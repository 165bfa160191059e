#pragma once
// The host's index on its data file: which index file the host chose (its
// settings file "Vorqa32.ini", section "Lexitune", key "IndexName"), the
// record order that index describes, and the case filter its FOR condition
// stands for.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/RecordOrder.h"

namespace lexi {

// The index file to open on the data file: the name in "Vorqa32.ini"
// (looked up in settingsFolder, regardless of letter case) with the
// extension ".IDX", in the data file's folder; else, when that name is
// empty or no such file exists, the data file's own ".IDX". Only the file
// name of the stored name is used, so the host's setting never points
// outside the data file's folder. The result may not exist.
std::filesystem::path HostIndexFileName(const std::filesystem::path& dataFileName,
                                        const std::filesystem::path& settingsFolder);

// The filter an index condition stands for: "" when it only hides deleted
// records. A top-level "AND !DELETED()" (also ".AND.", "NOT"/".NOT.", any
// letter case and spacing) is removed, then one pair of parentheses around
// the whole rest. A condition with a top-level OR is kept whole.
std::string HostFilterFromCondition(std::string_view condition);

struct HostIndex {
  std::filesystem::path IndexFileName;       // the file opened, or "" for the temporary order
  std::shared_ptr<const RecordOrder> Order;  // the order made active
  std::string FilterExpression;              // the condition as a filter ("" for none)
  bool FilterActive = false;
};

// Opens the host index on the table: the index file's key and FOR
// condition when the file exists, else a temporary order "MAIN" on
// "RECNO()" for "!DELETED()". Throws IdxError or XbaseExprError when the
// index file cannot be read or its expressions do not fit the table.
HostIndex OpenHostIndex(XbaseTable& table, const std::filesystem::path& dataFileName,
                        const std::filesystem::path& settingsFolder);

}  // namespace lexi
