#include "analysis/CodeProject.h"

#include <algorithm>

#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace lexi {

namespace code_project {

// Character 134 stands for a line break in the texts of a code.
std::string LineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) == 134)
      out += "\r\n";
    else
      out.push_back(c);
  }
  return out;
}

// A code's line is led by a TAB or "\"; that character is dropped before the
// fields are split, so a TAB lead does not make an empty first field.
CodeItem CodeOfLine(std::string_view line) {
  const std::vector<std::string> f = SplitTabs(line.substr(1));
  CodeItem code;
  if (!f.empty()) code.Name = f[0];
  if (f.size() > 1) code.Description = LineBreaks(f[1]);
  if (f.size() > 2) code.Text3 = LineBreaks(f[2]);
  if (f.size() > 3) code.Text4 = LineBreaks(f[3]);
  if (f.size() > 4) code.Number = ParseProfileInteger(f[4]).value_or(255);
  if (f.size() > 5) code.Flag = f[5] == "T";
  return code;
}

CodeItem* FindNoCase(std::vector<CodeItem>& items, const std::string& up) {
  for (CodeItem& item : items)
    if (cp1252::ToUpper(item.Name) == up) return &item;
  return nullptr;
}

CodeItem* FindCategory(std::vector<CodeItem>& top, const std::string& name) {
  const std::string up = cp1252::ToUpper(name);
  for (CodeItem& item : top)
    if (item.IsCategory && cp1252::ToUpper(item.Name) == up) return &item;
  return nullptr;
}

// Names are unique per level of the tree, letter case ignored: the top
// level (categories and the codes before them), and the level of the codes
// under every category.
CodeItem* FindAtLevel(std::vector<CodeItem>& top, int level, const std::string& name) {
  const std::string up = cp1252::ToUpper(name);
  if (level == 0) return FindNoCase(top, up);
  for (CodeItem& parent : top)
    if (CodeItem* found = FindNoCase(parent.Children, up)) return found;
  return nullptr;
}

// The lines of the "[CODES]" part: after the line "[CODES]" (letter case
// ignored) up to the next line that begins with "[".
std::vector<std::string> CodeLines(std::string_view bytes) {
  std::vector<std::string> lines = SplitLines(bytes);
  auto header = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return cp1252::ToUpper(l) == "[CODES]"; });
  if (header == lines.end()) return {};
  std::vector<std::string> part;
  for (auto it = header + 1; it != lines.end() && (it->empty() || (*it)[0] != '['); ++it)
    if (!it->empty()) part.push_back(*it);
  return part;
}

}  // namespace code_project

std::filesystem::path CodeProjectFile(const std::filesystem::path& dataFile) {
  std::filesystem::path name = dataFile.filename();
  name.replace_extension(".wpj");
  const std::filesystem::path folder = dataFile.has_parent_path() ? dataFile.parent_path() : ".";
  return FindPathNoCase(folder, name.string()).value_or(std::filesystem::path());
}

CodeProject ParseCodeProject(std::string_view bytes) {
  using namespace code_project;
  CodeProject project;
  project.CodingUser = IniFile(bytes).ReadString("ZEP", "User", "Unknown");
  CodeItem* category = nullptr;
  for (const std::string& line : CodeLines(bytes)) {
    if (line[0] != '\t' && line[0] != '\\') {
      category = FindCategory(project.Codes, line);
      if (!category) {
        CodeItem c;
        c.Name = line;
        c.IsCategory = true;
        project.Codes.push_back(std::move(c));
        category = &project.Codes.back();
      }
      continue;
    }
    CodeItem code = CodeOfLine(line);
    if (FindAtLevel(project.Codes, category ? 1 : 0, code.Name)) continue;
    (category ? category->Children : project.Codes).push_back(std::move(code));
  }
  return project;
}

CodeProject LoadCodeProject(const std::filesystem::path& dataFile) {
  const std::filesystem::path file = CodeProjectFile(dataFile);
  if (file.empty()) return {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    CodeProject p;
    p.Error = "The project file " + file.string() + " cannot be read: it is not a regular file.";
    return p;
  }
  try {
    return ParseCodeProject(ReadFileBytes(file));
  } catch (const FileError& e) {
    CodeProject p;
    p.Error = "The project file " + file.string() + " cannot be read: " + e.what();
    return p;
  }
}

}  // namespace lexi
