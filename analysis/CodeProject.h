#pragma once
// The codes of the coding program's project file "<data file>.wpj": its
// user name (section "ZEP", key "User") and the code tree of its "[CODES]"
// part, read for coding retrieved hits. The file belongs to the coding
// program and is only read here.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// A category (top level) or a code (below its category, or at the top
// level when it comes before every category).
struct CodeItem {
  std::string Name;
  bool IsCategory = false;
  // Codes: the description (the item's hint and first column), two further
  // texts, a number (255 when the file's is not a number) and a flag.
  std::string Description, Text3, Text4;
  int Number = 255;
  bool Flag = false;
  std::vector<CodeItem> Children;
};

struct CodeProject {
  std::string CodingUser = "Unknown";
  std::vector<CodeItem> Codes;  // the top level of the tree
  // Why an existing project file could not be read ("" when it was read or
  // is missing).
  std::string Error;
};

// The project file of a data file: "<data file>.wpj" in any letter case,
// or nothing when there is none.
std::filesystem::path CodeProjectFile(const std::filesystem::path& dataFile);

// The project read from the file's bytes.
CodeProject ParseCodeProject(std::string_view bytes);

// `TKeywordRetrieveDlg.LoadCode`'s reading: a missing file or one without
// "[CODES]" gives an empty tree; a file that exists but cannot be read (or
// is not a regular file) gives an empty tree and Error naming it.
CodeProject LoadCodeProject(const std::filesystem::path& dataFile);

}  // namespace lexi
