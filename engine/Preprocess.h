#pragma once
// External preprocessing routines: a program that reads a case's text from
// "LEXITUNE.IN" and writes the processed text to "LEXITUNE.OUT" in the
// run's temporary folder, or a function of a shared library that transforms
// a text buffer. Each routine is described by "<name>.exp" (section
// "ROUTINE") in the program's "Proof" folder.
//
// A routine is a library when its "Program" ends in ".so". A library's
// function is called as
//   extern "C" void QVname(const char* input, char* output, int32_t size);
// and writes the transformed text, zero-terminated, into output (size bytes).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/UiServices.h"
#include "platform/Folders.h"
#include "platform/SharedLibrary.h"

namespace lexi {

// The routine of a count. Paths, folder and parameters are UTF-8 (they
// become a file name, a folder and program arguments).
struct PreprocessInfoType {
  bool Active = false;
  bool IsProgram = true;
  std::string Program;           // full path of the program or library
  std::string FolderOrFunction;  // working folder (program) or function name (library), macros replaced
  std::string Parameters;        // program parameters, macros replaced
  double Buffer = 1.0;           // output buffer size as a multiple of the input length
};

// "$TEMP" -> the temporary folder with its trailing "/", "$IN" ->
// "\"LEXITUNE.IN\"", "$OUT" -> "\"LEXITUNE.OUT\"", in that order, every
// occurrence, regardless of letter case.
std::string ExpandRoutineMacros(std::string_view s, const std::filesystem::path& tempFolder);
// A routine is a library when its program text ends in ".so", letter case
// ignored; anything else is run as a program.
bool RoutineIsDll(std::string_view program);
// programFolder/name when that file exists (found regardless of letter
// case), else name.
std::filesystem::path ResolveProgramPath(std::string_view name, const std::filesystem::path& programFolder);
// The routine names (".exp" files of the "Proof" folder without their
// extension), sorted regardless of letter case.
std::vector<std::string> ListPreprocessRoutines(const std::filesystem::path& programFolder);

// The preprocessing of one count: loaded at its start, applied to every case
// text, released at its end (a library is loaded once per count).
class Preprocessor {
 public:
  Preprocessor(const RunFolders& folders, UiServices& ui) : folders_(folders), ui_(ui) {}

  // Fills PreprocessInfo from the "Preprocessing:" box and routine. False
  // (after "Preprocessing program ... not found!") when the routine's
  // program is missing.
  bool LoadPreprocessInfo(const AnalysisOptions& options);
  // Applies the routine to one text when PreprocessInfo.Active.
  void PreprocessText(std::string& text);

  PreprocessInfoType PreprocessInfo;
  // Set when a routine failed during the count and preprocessing was
  // switched off: the window unticks "Preprocessing:" after the run.
  bool UncheckPreprocessing = false;

 private:
  void RunProgram(std::string& text);
  void CallLibrary(std::string& text);
  void SwitchOff(const std::string& message);

  RunFolders folders_;
  UiServices& ui_;
  SharedLibrary library_;
  using QvFunction = void (*)(const char*, char*, int32_t);
  QvFunction function_ = nullptr;
};

}  // namespace lexi
