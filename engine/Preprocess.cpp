/*
 * Runs a user-chosen preprocessing routine over each case text, either as an external program or
 * as a function in a shared library. LoadPreprocessInfo must run first: it reads the routine's
 * ".exp" file from the "Proof" folder into PreprocessInfo and checks that the program exists.
 * PreprocessText then sends each text to RunProgram, which swaps it through the exchange files in
 * the temp folder, or to CallLibrary, which opens the library once and keeps the function pointer.
 * Either path goes through SwitchOff when the routine fails, which leaves the remaining texts of
 * the count unchanged and sets UncheckPreprocessing for the window.
 */
#include "engine/Preprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace preprocess_impl {

constexpr const char* kInFile = "LEXITUNE.IN";
constexpr const char* kOutFile = "LEXITUNE.OUT";

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return cp1252::ToUpper(s.substr(s.size() - tail.size())) == cp1252::ToUpper(tail);
}

// Deletes every spelling of an exchange file in the folder.
void RemoveExchangeFile(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  // Removes one match per round, since several spellings of the name can sit side by side; the
  // loop ends as soon as none is found or a removal fails, and never runs more than 16 rounds.
  for (int guard = 0; guard < 16; ++guard) {
    auto found = FindPathNoCase(folder, name);
    if (!found || !fs::remove(*found, ec)) return;
  }
}

std::string ShownPath(const std::string& utf8) { return cp1252::FromUtf8(utf8); }

}  // namespace preprocess_impl

std::string ExpandRoutineMacros(std::string_view s, const fs::path& tempFolder) {
  std::string out(s);
  if (out.find('$') == std::string::npos) return out;
  std::string temp = tempFolder.string();
  // The trailing "/" lets "$TEMPx.txt" expand to a path inside the folder: with tempFolder
  // "/tmp/run" it becomes "/tmp/run/x.txt".
  if (temp.empty() || temp.back() != '/') temp += '/';
  out = ReplaceAllText(out, "$TEMP", temp);
  out = ReplaceAllText(out, "$IN", std::string("\"") + preprocess_impl::kInFile + "\"");
  out = ReplaceAllText(out, "$OUT", std::string("\"") + preprocess_impl::kOutFile + "\"");
  return out;
}

bool RoutineIsDll(std::string_view program) { return preprocess_impl::EndsWithNoCase(program, ".so"); }

fs::path ResolveProgramPath(std::string_view name, const fs::path& programFolder) {
  std::string stored = NormalizeSeparators(name);
  if (!stored.empty() && fs::path(stored).is_relative()) {
    if (auto found = FindPathNoCase(programFolder, stored); found && fs::is_regular_file(*found)) return *found;
  }
  return fs::path(stored);
}

std::vector<std::string> ListPreprocessRoutines(const fs::path& programFolder) {
  std::vector<std::string> names;
  auto proof = FindPathNoCase(programFolder, "Proof");
  if (!proof) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*proof, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    // The size test drops a file named just ".exp", which would otherwise list as an empty routine
    // name.
    if (!preprocess_impl::EndsWithNoCase(file, ".exp") || file.size() <= 4 || !it->is_regular_file(ec)) continue;
    names.push_back(cp1252::FromUtf8(file.substr(0, file.size() - 4)));
  }
  // The comparison ignores letter case, and names equal under it fall back to a byte comparison,
  // so "ABC" sorts before "abc" and the order never depends on what the directory returned.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = cp1252::ToUpper(a), ub = cp1252::ToUpper(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

bool Preprocessor::LoadPreprocessInfo(const AnalysisOptions& options) {
  // Closing the library and clearing function_ means a library opened by an earlier count is never
  // called with this count's settings.
  PreprocessInfo = PreprocessInfoType{};
  library_.Close();
  function_ = nullptr;
  PreprocessInfo.Active = options.PreprocessingActive;
  if (!PreprocessInfo.Active) return true;

  std::string relative = "Proof/" + cp1252::ToUtf8(options.PreprocessingList) + ".exp";
  IniFile ini;
  if (auto file = FindPathNoCase(folders_.programFolder, relative)) ini = IniFile::Load(*file);
  // The routine file is cp1252; what it names becomes paths and arguments.
  std::string program = cp1252::ToUtf8(ini.ReadString("ROUTINE", "Program", ""));
  fs::path resolved = ResolveProgramPath(program, folders_.programFolder);
  std::error_code ec;
  // Made absolute because RunProgram starts the program in FolderOrFunction as its working folder,
  // where a relative path would no longer point at the same file.
  if (!resolved.empty()) resolved = fs::absolute(resolved, ec);
  PreprocessInfo.Program = resolved.string();
  PreprocessInfo.FolderOrFunction =
      ExpandRoutineMacros(cp1252::ToUtf8(ini.ReadString("ROUTINE", "Folder/Function", "")), folders_.tempFolder);
  PreprocessInfo.Parameters =
      ExpandRoutineMacros(cp1252::ToUtf8(ini.ReadString("ROUTINE", "Parameters", "")), folders_.tempFolder);
  // Decided from the text as written in the routine file, not the resolved path.
  PreprocessInfo.IsProgram = !RoutineIsDll(program);
  PreprocessInfo.Buffer = ini.ReadFloat("ROUTINE", "Buffer", 1.0);

  // An empty Program and one that is not a regular file both end here, with the not-found message
  // and preprocessing inactive for the count.
  if (PreprocessInfo.Program.empty() || !fs::is_regular_file(resolved, ec)) {
    const AnsweringUser answering(ui_);
    ui_.ShowError("Preprocessing program " + preprocess_impl::ShownPath(PreprocessInfo.Program) + " not found!");
    PreprocessInfo.Active = false;
    return false;
  }
  return true;
}

void Preprocessor::PreprocessText(std::string& text) {
  if (!PreprocessInfo.Active) return;
  if (PreprocessInfo.IsProgram)
    RunProgram(text);
  else
    CallLibrary(text);
}

void Preprocessor::SwitchOff(const std::string& message) {
  const AnsweringUser answering(ui_);
  ui_.ShowError(message);
  // With Active false, PreprocessText returns at once, so the rest of the count's texts pass
  // through unchanged.
  PreprocessInfo.Active = false;
  UncheckPreprocessing = true;
}

void Preprocessor::RunProgram(std::string& text) {
  const fs::path& temp = folders_.tempFolder;
  const fs::path in = temp / preprocess_impl::kInFile;
  // A file left by an earlier run must never pass for this text's output.
  preprocess_impl::RemoveExchangeFile(temp, preprocess_impl::kOutFile);
  preprocess_impl::RemoveExchangeFile(temp, preprocess_impl::kInFile);
  {
    // The inner scope closes the stream, so every byte is on disk before the program starts
    // reading it.
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f) throw FileError("Cannot write file " + in.string());
  }

  ProcessRequest request;
  request.program = PreprocessInfo.Program;
  request.arguments = SplitCommandLine(PreprocessInfo.Parameters);
  request.workingFolder = fs::path(NormalizeSeparators(PreprocessInfo.FolderOrFunction));
  // Points the usual temporary-folder variables at the run's temp folder, the same folder that
  // "$TEMP" expands to.
  request.environment = {{"TMPDIR", temp.string()}, {"TEMP", temp.string()}, {"TMP", temp.string()}};
  // The callback keeps window events flowing while the program runs and hands back the Stop flag
  // on each call.
  ProcessResult r = RunProgramAndWait(request, [this] {
    ui_.ProcessEvents();
    return ui_.StopRequested();
  });

  if (r.outcome == ProcessResult::Outcome::StartFailed) {
    SwitchOff("Preprocessing program " + preprocess_impl::ShownPath(PreprocessInfo.Program) +
              " could not be started (" + cp1252::FromUtf8(r.error) + ")!");
  } else if (r.outcome == ProcessResult::Outcome::Finished) {
    // If the program finished without writing the output file, the text stays as it was; otherwise
    // its lines are rejoined with CRLF, whatever line endings the program wrote.
    if (auto out = FindPathNoCase(temp, preprocess_impl::kOutFile))
      text = JoinLinesCrlf(SplitLines(ReadFileBytes(*out)));
  }
  // Stopped: the text stays as it was; what the program left is dropped.
  preprocess_impl::RemoveExchangeFile(temp, preprocess_impl::kOutFile);
  preprocess_impl::RemoveExchangeFile(temp, preprocess_impl::kInFile);
}

void Preprocessor::CallLibrary(std::string& text) {
  // The library is opened on the first text of a count and stays open for the rest;
  // LoadPreprocessInfo closes it.
  if (!library_.IsOpen()) {
    if (!library_.Open(PreprocessInfo.Program)) {
      SwitchOff(preprocess_impl::ShownPath(PreprocessInfo.Program) + " library not found!");
      return;
    }
    function_ = reinterpret_cast<QvFunction>(library_.Symbol(PreprocessInfo.FolderOrFunction));
    if (!function_) {
      library_.Close();
      SwitchOff(cp1252::FromUtf8(PreprocessInfo.FolderOrFunction) + " DLL Function not found!");
      return;
    }
  }
  // size = trunc(length x Buffer), within what a 32-bit size can say. One
  // zero byte more than the function is told, so the result always ends.
  double wanted = std::trunc(static_cast<double>(text.size()) * PreprocessInfo.Buffer);
  constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max() - 1);
  int32_t size = std::isnan(wanted) || wanted <= 0 ? 0 : static_cast<int32_t>(std::min(wanted, kMax));
  // calloc: a large buffer costs only the pages the function writes.
  std::unique_ptr<char, decltype(&std::free)> buffer(
      static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1)), &std::free);
  if (!buffer) throw std::bad_alloc();
  function_(text.c_str(), buffer.get(), size);
  // strnlen is capped at size, so the text takes at most size bytes and ends at the first zero the
  // function wrote.
  text.assign(buffer.get(), strnlen(buffer.get(), static_cast<size_t>(size)));
}

}  // namespace lexi
