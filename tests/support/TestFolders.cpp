/*
 * Gives each test its own folders under a private temporary root, and writes files and small dBASE
 * tables there. It also reads committed fixtures and runs shell commands and fixture Python
 * scripts whose output tests compare. DbfReadback, DbfReadbackRecord and GridReadback all go
 * through RunFixtureScript and RunCommand, so any failure shows up in the text they return.
 * ReadFixtureCsv and SplitFields do plain splitting with no quoting rules.
 */
#include "tests/support/TestFolders.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/DbfTable.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi::test {

// The settings folder is nested two levels down, and create_directories makes each whole chain.
TestFolders::TestFolders() {
  folders.programFolder = root() / "program";
  folders.tempFolder = root() / "temp";
  folders.settingsFolder = root() / "settings" / "Kestrona Research";
  for (const auto& p : {folders.programFolder, folders.tempFolder, folders.settingsFolder})
    fs::create_directories(p);
}

// Close runs before the path is returned, so the table is complete on disk for any reader.
fs::path TestFolders::WriteTextTable(const std::string& relative, const std::vector<std::string>& texts) const {
  const fs::path path = root() / relative;
  fs::create_directories(path.parent_path());
  auto t = DbfTable::Create(path, {{"TEXT", 'C', 40, 0}});
  for (const std::string& text : texts) {
    t->Append();
    t->SetString(0, text);
    t->Post();
  }
  t->Close();
  return path;
}

// Binary mode with truncation writes exactly the given bytes, with no newline translation. The
// stream closes at the end of the function, before the caller opens the path.
fs::path TestFolders::Write(const std::string& relative, std::string_view bytes) const {
  fs::path p = root() / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

fs::path Fixture(const std::string& relative) { return fs::path(LEXI_FIXTURES_DIR) / relative; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The 2>&1 merges stderr into the captured text. pclose returns the raw wait status, so on Linux a
// command exiting with 1 shows as "(exit status 256)".
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "(cannot run " + command + ")";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  if (status != 0) out += "(exit status " + std::to_string(status) + ")";
  return out;
}

std::string DbfReadback(const fs::path& table) { return RunFixtureScript("dbf/readback.py", {table.string()}); }

// Each "name=value" line becomes one field. A line with no '=', or with a space before its first
// '=', is appended to "error" with its newline, so an empty line adds "\n" there. A final newline
// adds no empty line, because `at` then equals the size.
std::map<std::string, std::string> DbfReadbackRecord(const fs::path& table, int record) {
  const std::string out = RunFixtureScript("dbf/record.py", {table.string(), std::to_string(record)});
  std::map<std::string, std::string> fields;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.find(' ') < eq) {
      fields["error"] += line + "\n";
    } else {
      fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    at = end + 1;
  }
  return fields;
}

std::string GridReadback(const std::string& kind, const fs::path& file) {
  return RunFixtureScript("grid/readback.py", {kind, file.string()});
}

// The script runs under the fixed interpreter path, with the script path and each argument passed
// to the shell in single quotes.
std::string RunFixtureScript(const std::string& script, const std::vector<std::string>& args) {
  std::string cmd = "/usr/bin/python3 '" + Fixture(script).string() + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  return RunCommand(cmd);
}

}  // namespace lexi::test

namespace lexi::test {

std::vector<std::vector<std::string>> ReadFixtureCsv(const std::string& relative) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = SplitLines(ReadBytes(Fixture(relative)));
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    if (line.empty()) continue;
    std::vector<std::string> cells;
    size_t start = 0;
    // Every comma splits, with no quoting, so "a,,b" gives {"a", "", "b"} and a trailing comma
    // gives an empty last cell.
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      cells.push_back(line.substr(start, comma - start));
    cells.push_back(line.substr(start));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// getline drops an empty field after a final separator but keeps inner and leading ones: "a,b,"
// gives {"a", "b"}, ",a" gives {"", "a"}, and "" gives none.
std::vector<std::string> SplitFields(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

}  // namespace lexi::test
