/*
 * Holds the classification dialog's checks that need no window: which keys and names the save
 * dialog takes, the fields of an external test table, and the files the file list offers.
 * FileMatchesMask is called directly and also by FilesToOffer, which lists a folder, drops files
 * already chosen and sorts the rest. None of these functions keeps state between calls.
 */
#include "classify/ClassificationDialogRules.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

#include "engine/DictionaryMatch.h"
#include "engine/HostVariables.h"
#include "platform/Cp1252.h"
#include "platform/DbfTable.h"

namespace lexi {

bool SaveClassKeyAccepted(char c) {
  const auto u = static_cast<unsigned char>(c);
  // u < 128 keeps bytes above ASCII away from isalnum, so accented letters are refused whatever
  // the locale.
  return c == '\b' || c == '_' || (u < 128 && std::isalnum(u));
}

bool SaveClassOkEnabled(bool savePredicted, const std::string& varName, bool saveScores, const std::string& prefix) {
  if (!savePredicted && !saveScores) return false;
  // Each ticked box needs a name of at least two characters, and an unticked box's name is not
  // checked. Example: predicted ticked with "P" and scores unticked gives false.
  if (savePredicted && varName.size() < 2) return false;
  if (saveScores && prefix.size() < 2) return false;
  return true;
}

std::string PredictedNameProblem(std::string varName, const std::string& classVariable) {
  if (!MakeFieldName(varName)) return "Invalid var name";
  // The compare ignores letter case, so "class" and "CLASS" count as the same variable.
  if (cp1252::ToUpper(varName) == cp1252::ToUpper(classVariable)) return "Cannot overwrite this variable";
  return {};
}

TestTableFields ReadTestTableFields(const std::filesystem::path& table) {
  TestTableFields fields;
  const std::unique_ptr<DbfTable> t = DbfTable::Open(table, DbfTable::Mode::Read);
  for (int f = 0; f < t->FieldCount(); ++f) {
    const DbfFieldClass kind = t->FieldClass(f);
    // Each list keeps the table's field order; a field goes to Text only when it is a string, memo
    // or blob field.
    const bool text = kind == DbfFieldClass::String || kind == DbfFieldClass::Memo || kind == DbfFieldClass::Blob;
    (text ? fields.Text : fields.Class).push_back(t->Field(f).name);
  }
  t->Close();
  return fields;
}

std::string ExternalFileLabel(const std::filesystem::path& table) {
  return "FILE: " + cp1252::ToUpper(cp1252::FromUtf8(table.filename().string()));
}

std::string ExternalVarLabel(const std::string& textField, const std::string& classField) {
  return "VAR: " + textField + " x " + classField;
}

const std::vector<std::string>& FileListMasks() {
  static const std::vector<std::string> masks{"*.txt;*.rtf;*.doc;*.htm;*.html;*.wpd;*.pdf",
                                              "*.txt",
                                              "*.rtf",
                                              "*.doc",
                                              "*.html;*.htm",
                                              "*.wpd",
                                              "*.pdf",
                                              "*.*"};
  return masks;
}

bool FileMatchesMask(const std::string& fileName, const std::string& mask) {
  const std::string name = cp1252::ToUpper(fileName);
  size_t from = 0;
  // This is the same split as the filter: "<=" takes the last pattern, and the empty patterns that
  // ";;" or a trailing ';' produce are skipped.
  while (from <= mask.size()) {
    size_t to = mask.find(';', from);
    if (to == std::string::npos) to = mask.size();
    std::string pattern = cp1252::ToUpper(mask.substr(from, to - from));
    // "*.*" takes names without an extension too.
    if (pattern == "*.*") pattern = "*";
    if (!pattern.empty() && WildcardMatch(pattern, name)) return true;
    from = to + 1;
  }
  return false;
}

std::vector<std::filesystem::path> FilesToOffer(const std::filesystem::path& folder, const std::string& mask,
                                                const std::vector<std::filesystem::path>& chosen) {
  std::vector<std::filesystem::path> files;
  const std::set<std::filesystem::path> taken(chosen.begin(), chosen.end());
  std::error_code ec;
  // A directory error ends the listing quietly with whatever was gathered, so an unreadable folder
  // gives an empty list.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // An entry whose type cannot be read is treated as not a regular file and is skipped.
    if (!it->is_regular_file(typeError)) continue;
    const std::filesystem::path& p = it->path();
    // Chosen files are matched by exact path value.
    if (taken.count(p) || !FileMatchesMask(p.filename().string(), mask)) continue;
    files.push_back(p);
  }
  // Paths are compared in full; since they all share the folder, this orders them by file name.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace lexi
