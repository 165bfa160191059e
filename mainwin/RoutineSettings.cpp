/*
 * Reads and writes a preprocessing routine's settings in the "ROUTINE" section of an ini file,
 * converting between the file's cp1252 and UTF-8. On save the program path becomes relative to the
 * program folder when it lies inside that folder, and on load it is resolved against that folder
 * again. Pure helpers give the routine dialog's and list's enabled states and refusal texts.
 * RoutineCommands links these to the window: it asks for a name, checks it, maps it to a ".exp"
 * file under "Proof", and loads, runs and saves the dialog, reporting file errors through ui_.
 */
#include "mainwin/RoutineSettings.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/Preprocess.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/SharedLibrary.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace routinesettings_impl {

constexpr const char* kSection = "ROUTINE";

fs::path Normal(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  // If the absolute path cannot be made, the path is normalized as given.
  return (ec ? p : absolute).lexically_normal();
}

std::string Shown(const fs::path& file) { return cp1252::FromUtf8(file.string()); }

}  // namespace routinesettings_impl

PreprocessingRoutine LoadPreprocessingRoutine(const fs::path& file, const fs::path& programFolder) {
  using routinesettings_impl::kSection;
  const IniFile ini = IniFile::Load(file);
  PreprocessingRoutine r;
  r.FolderOrFunction = cp1252::ToUtf8(ini.ReadString(kSection, "Folder/Function", ""));
  r.Program = ResolveProgramPath(cp1252::ToUtf8(ini.ReadString(kSection, "Program", "")), programFolder).string();
  r.Parameters = cp1252::ToUtf8(ini.ReadString(kSection, "Parameters", ""));
  // A missing key reads as "1" and goes through the same parsing and clamping as a stored value.
  r.Buffer = BufferFactorOf(ini.ReadString(kSection, "Buffer", "1"));
  return r;
}

void SavePreprocessingRoutine(const fs::path& file, const PreprocessingRoutine& routine, const fs::path& programFolder) {
  using routinesettings_impl::kSection;
  // Loads the existing file first, so the four keys are written into it rather than into a new
  // file.
  IniFile ini = IniFile::Load(file);
  ini.WriteString(kSection, "Program", cp1252::FromUtf8(StoredProgramPath(routine.Program, programFolder)));
  ini.WriteString(kSection, "Folder/Function", cp1252::FromUtf8(routine.FolderOrFunction));
  ini.WriteString(kSection, "Parameters", cp1252::FromUtf8(routine.Parameters));
  ini.WriteFloat(kSection, "Buffer", routine.Buffer);
  ini.Save(file);
}

bool LiesInFolder(const fs::path& file, const fs::path& folder) {
  const fs::path f = routinesettings_impl::Normal(file);
  const fs::path d = routinesettings_impl::Normal(folder);
  auto fi = f.begin();
  // Compares the paths part by part: for folder /a/b, the file /a/b/c.exe lies inside it, but
  // /a/bc.exe does not, because "bc.exe" is not "b".
  for (auto di = d.begin(); di != d.end(); ++di) {
    if (di->empty()) continue;  // the trailing "/" of a folder
    if (fi == f.end() || *fi != *di) return false;
    ++fi;
  }
  // At least one part of the file path must remain, so the folder itself does not count as lying
  // inside it.
  return fi != f.end();
}

std::string StoredProgramPath(std::string_view program, const fs::path& programFolder) {
  const fs::path p{std::string(program)};
  // An empty or relative path, or one outside the folder, is stored as given.
  if (program.empty() || p.is_relative() || !LiesInFolder(p, programFolder)) return std::string(program);
  return routinesettings_impl::Normal(p).lexically_relative(routinesettings_impl::Normal(programFolder)).generic_string();
}

double BufferFactorOf(std::string_view text) {
  const auto value = ParseDecimal(TrimSpaces(text));
  // Text that does not parse, or parses as NaN, gives the minimum; any other value is clamped into
  // the range.
  if (!value || std::isnan(*value)) return kMinBufferFactor;
  return std::clamp(*value, kMinBufferFactor, kMaxBufferFactor);
}

std::vector<std::string> CompatibleFunctions(const fs::path& library) {
  std::vector<std::string> names = ListLibraryFunctions(library);
  // Only functions whose names begin with "QV" are offered.
  std::erase_if(names, [](const std::string& n) { return !n.starts_with("QV"); });
  return names;
}

bool RoutineProgramExists(std::string_view program, const fs::path& programFolder) {
  if (program.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(ResolveProgramPath(program, programFolder), ec);
}

bool RoutineOkEnabled(bool programExists, bool isDll, bool functionChosen, bool hasParameters) {
  // A library needs an existing program and a chosen function. Any other program needs only
  // parameters; RoutineOkRefusal checks that the program exists when OK is pressed.
  return (programExists && isDll && functionChosen) || (!isDll && hasParameters);
}

std::optional<std::string> RoutineOkRefusal(std::string_view program, const fs::path& programFolder) {
  if (program.empty()) return "Program name cannot be left blank!";
  if (!RoutineProgramExists(program, programFolder)) return "Program not found!";
  return std::nullopt;
}

RoutineListState RefillRoutineList(const fs::path& programFolder, std::string_view select) {
  RoutineListState s;
  s.Items = ListPreprocessRoutines(programFolder);
  if (!s.Items.empty()) {
    auto at = std::find(s.Items.begin(), s.Items.end(), select);
    // A name that is not found selects the first item; an empty list leaves Selected at its
    // default.
    s.Selected = at == s.Items.end() ? 0 : static_cast<int>(at - s.Items.begin());
  }
  s.PreprocessingEnabled = !s.Items.empty();
  s.EditEnabled = s.DeleteEnabled = s.Selected >= 0;
  return s;
}

void ApplyRoutineList(const RoutineListState& list, AnalysisOptions& options) {
  options.PreprocessingList = list.Selected >= 0 ? list.Items[static_cast<size_t>(list.Selected)] : std::string();
  // An empty list turns preprocessing off; a filled one does not turn it back on.
  if (!list.PreprocessingEnabled) options.PreprocessingActive = false;
}

fs::path RoutineFileOf(const fs::path& programFolder, std::string_view name) {
  // The file is looked up without regard to case.
  return ResolvePathNoCase(programFolder, "Proof/" + cp1252::ToUtf8(name) + ".exp");
}

std::optional<std::string> RoutineNameRefusal(std::string_view name) {
  const std::string trimmed = TrimSpaces(name);
  if (trimmed.empty()) return "Name required!";
  // The raw name becomes part of a file path, so separators, "." and ".." and NUL are refused to
  // keep it a single file name under "Proof".
  if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == ".." ||
      name.find('\0') != std::string_view::npos)
    return "A routine name cannot hold \"/\" or \"\\\", nor be \".\" or \"..\".";
  return std::nullopt;
}

// ---- The main window's routine buttons ----

bool RoutineCommands::SaveTo(const fs::path& file) {
  // A FileError is shown to the user, and the save reports false.
  try {
    dialog_.Save(file);
  } catch (const FileError& e) {
    ui_.ShowError(cp1252::FromUtf8(e.what()));
    return false;
  }
  return true;
}

std::optional<std::string> RoutineCommands::NewPreprocessing() {
  const std::optional<std::string> name = ui_.InputText("External Process", "Name", "");
  if (!name) return std::nullopt;
  if (auto refusal = RoutineNameRefusal(*name)) {
    ui_.ShowError(*refusal);
    return std::nullopt;
  }
  const fs::path file = RoutineFileOf(programFolder_, *name);
  std::error_code ec;
  // If the existence check itself fails, the file is treated as new and no question is asked.
  if (fs::exists(file, ec) && !ui_.AskYesNo("This external routine already exists. Do you want to overwrite it?"))
    return std::nullopt;
  dialog_.EmptyFields();
  // The fields are emptied first, so a new routine never shows the last routine's values.
  // Cancelling or a failed save gives no name.
  if (!dialog_.Execute() || !SaveTo(file)) return std::nullopt;
  // The list shows the name as its file is spelt.
  std::string saved = file.stem().string();
  // Takes the name from the file's stem, which can differ in case from the typed name when an
  // existing file was matched without regard to case.
  return cp1252::FromUtf8(saved);
}

bool RoutineCommands::EditPreprocessing(std::string_view name) {
  const fs::path file = RoutineFileOf(programFolder_, name);
  try {
    dialog_.Load(file);
  } catch (const FileError& e) {
    ui_.ShowError(cp1252::FromUtf8(e.what()));
    return false;
  }
  // The dialog runs only after a successful load; cancelling returns false without saving.
  return dialog_.Execute() && SaveTo(file);
}

bool RoutineCommands::DeletePreprocessing(std::string_view name) {
  if (!ui_.AskYesNo("Are you sure you want to delete this routine?")) return false;
  const fs::path file = RoutineFileOf(programFolder_, name);
  std::error_code ec;
  // A file that was already gone also counts as a failure; the system message is added only when
  // there is one.
  if (!fs::remove(file, ec) || ec) {
    ui_.ShowError("Cannot delete file " + routinesettings_impl::Shown(file) + (ec ? ": " + ec.message() : ""));
    return false;
  }
  return true;
}

}  // namespace lexi
