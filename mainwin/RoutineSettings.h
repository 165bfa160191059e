#pragma once
// External preprocessing routine files ("<name>.exp" in "Proof", section
// "ROUTINE") as the settings dialog edits them, and the main window's
// commands that create, edit and delete them, without the windows.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/UiServices.h"

namespace lexi {

// The fields of the settings dialog. Program, folder or function and
// parameters are UTF-8 (they become a path, a folder and arguments); the
// routine file holds them in cp1252.
struct PreprocessingRoutine {
  std::string Program;
  std::string FolderOrFunction;
  std::string Parameters;
  double Buffer = 1;  // the library's output buffer factor, 1 to 5
};

inline constexpr double kMinBufferFactor = 1;
inline constexpr double kMaxBufferFactor = 5;

// Reads a routine file; "Program" shown as a full path when the program
// lies in the program folder. Throws FileError when the file exists but
// cannot be read.
PreprocessingRoutine LoadPreprocessingRoutine(const std::filesystem::path& file,
                                              const std::filesystem::path& programFolder);
// Writes the four keys into the file, keeping its other lines; "Program"
// without the program folder when the program lies in it. Throws FileError.
void SavePreprocessingRoutine(const std::filesystem::path& file, const PreprocessingRoutine& routine,
                              const std::filesystem::path& programFolder);

// Whether `file` lies in `folder` or below it, by whole path components.
bool LiesInFolder(const std::filesystem::path& file, const std::filesystem::path& folder);
// The program as stored: relative to the program folder when it lies in it.
std::string StoredProgramPath(std::string_view program, const std::filesystem::path& programFolder);
// A stored buffer factor as shown: 1 when it is not a number, else held to
// 1 .. 5.
double BufferFactorOf(std::string_view text);

// The exports of a library that can serve as routines (names beginning
// with "QV"), read without loading it; none for anything that is not a
// readable library.
std::vector<std::string> CompatibleFunctions(const std::filesystem::path& library);

// The program text's file exists (relative texts under the program folder).
bool RoutineProgramExists(std::string_view program, const std::filesystem::path& programFolder);
// "OK" is enabled for a library that exists with a function chosen, or for
// a program with parameters.
bool RoutineOkEnabled(bool programExists, bool isDll, bool functionChosen, bool hasParameters);
// The message that refuses "OK" for the program text, if any.
std::optional<std::string> RoutineOkRefusal(std::string_view program, const std::filesystem::path& programFolder);

// The routine list of the "Dictionaries" group after a refill.
struct RoutineListState {
  std::vector<std::string> Items;  // the routine names (cp1252)
  int Selected = -1;
  bool PreprocessingEnabled = false;  // "Preprocessing:"; unticked when false
  bool EditEnabled = false;
  bool DeleteEnabled = false;
};
// The ".exp" names of "Proof": `select` selected when present, else the first.
RoutineListState RefillRoutineList(const std::filesystem::path& programFolder, std::string_view select);
// The refill's effect on the options: the selected routine, and
// "Preprocessing:" unticked when there is none.
void ApplyRoutineList(const RoutineListState& list, AnalysisOptions& options);

// The routine file of a name (cp1252): the existing spelling in "Proof",
// else "Proof/<name>.exp".
std::filesystem::path RoutineFileOf(const std::filesystem::path& programFolder, std::string_view name);
// Why a typed name cannot be a routine's, if it cannot: empty, or a name
// that would put the file outside "Proof".
std::optional<std::string> RoutineNameRefusal(std::string_view name);

// What the routine commands do with the settings dialog.
struct RoutineDialogHooks {
  std::function<void()> EmptyFields;                       // program, folder and parameters
  std::function<void(const std::filesystem::path&)> Load;  // throws FileError
  std::function<bool()> Execute;                           // shown modally; true on OK
  std::function<void(const std::filesystem::path&)> Save;  // throws FileError
};

class RoutineCommands {
 public:
  RoutineCommands(std::filesystem::path programFolder, UiServices& ui, RoutineDialogHooks dialog)
      : programFolder_(std::move(programFolder)), ui_(ui), dialog_(std::move(dialog)) {}

  // A new routine: its name (cp1252) once saved.
  std::optional<std::string> NewPreprocessing();
  // The named routine edited: true once saved back.
  bool EditPreprocessing(std::string_view name);
  // The named routine deleted: true once its file is gone.
  bool DeletePreprocessing(std::string_view name);

 private:
  bool SaveTo(const std::filesystem::path& file);

  std::filesystem::path programFolder_;
  UiServices& ui_;
  RoutineDialogHooks dialog_;
};

}  // namespace lexi
