#pragma once
// Per-test folders: each test gets its own program, settings and temp
// folders under a fresh private folder, so tests run in parallel and never
// touch the user's home.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Folders.h"

namespace lexi::test {

class TestFolders {
 public:
  TestFolders();
  const std::filesystem::path& root() const { return root_.path(); }
  RunFolders folders;  // program/, temp/, settings/ under root()

  // Writes bytes to root()/relative, creating folders on the way.
  std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;
  // A data file at root()/relative with one character field TEXT (40
  // wide), one record per text.
  std::filesystem::path WriteTextTable(const std::string& relative, const std::vector<std::string>& texts) const;

 private:
  PrivateTempFolder root_;
};

// A committed fixture under tests/fixtures.
std::filesystem::path Fixture(const std::string& relative);
std::string ReadBytes(const std::filesystem::path& path);
// The rows of a committed CSV fixture (header skipped), split at commas.
std::vector<std::vector<std::string>> ReadFixtureCsv(const std::string& relative);
// The fields of a text between separators (a trailing empty field is not one).
std::vector<std::string> SplitFields(const std::string& text, char separator);

// Runs a shell command (stderr joined to stdout) and gives its output, with
// "(exit status N)" appended when it fails.
std::string RunCommand(const std::string& command);

// What Debian's python3-dbfread reads from a dBASE table we wrote
// (tests/fixtures/dbf/readback.py): an independent check of our files.
// Failures show in the returned text.
std::string DbfReadback(const std::filesystem::path& table);
// One live record (1-based) of a table as python3-dbfread reads it: field
// name -> value as JSON (binary memo contents as hexadecimal); a failure is
// under the key "error".
std::map<std::string, std::string> DbfReadbackRecord(const std::filesystem::path& table, int record);

// The output of Debian's /usr/bin/python3 running a committed script under
// tests/fixtures with the given arguments; failures show in the text.
std::string RunFixtureScript(const std::string& script, const std::vector<std::string>& args);
// What independent readers read from a grid we saved
// (tests/fixtures/grid/readback.py): kind "csv", "tab", "html" or "xlsx";
// one JSON value, non-ASCII characters escaped.
std::string GridReadback(const std::string& kind, const std::filesystem::path& file);

}  // namespace lexi::test
