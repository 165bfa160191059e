// Fuzz target for the preprocessing routine files ("<name>.exp" in
// "Proof"): any bytes load as a routine (a routine file is an ini file, so
// nothing is refused), its buffer factor stays in range, its macros expand,
// and a routine saved and loaded again keeps its fields (those without
// surrounding quotes, which an ini value loses by design).
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh routine_file 600
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Preprocess.h"
#include "mainwin/RoutineSettings.h"
#include "tests/fuzz/FuzzScratch.h"

namespace routine_file_fuzz {

// A field that an ini file cannot hold as it is: blanks or quotes at
// either end are trimmed away when it is read back.
bool KeptByIni(const std::string& v) {
  if (v.empty()) return true;
  for (char c : {v.front(), v.back()})
    if (c == '"' || c == '\'' || c == ' ' || c == '\t') return false;
  return true;
}

}  // namespace routine_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using routine_file_fuzz::KeptByIni;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& program = lexi::fuzz::ScratchFolder();
  std::filesystem::create_directories(program / "Proof");
  const auto file = program / "Proof" / "FUZZ.exp";
  lexi::fuzz::WriteScratch(file, bytes);
  const lexi::PreprocessingRoutine r = lexi::LoadPreprocessingRoutine(file, program);
  if (!(r.Buffer >= lexi::kMinBufferFactor && r.Buffer <= lexi::kMaxBufferFactor)) std::abort();
  lexi::ExpandRoutineMacros(r.Parameters, program);
  lexi::ExpandRoutineMacros(r.FolderOrFunction, program);
  lexi::RoutineIsDll(r.Program);

  const auto copy = program / "Proof" / "COPY.exp";
  std::filesystem::remove(copy);
  lexi::SavePreprocessingRoutine(copy, r, program);
  const lexi::PreprocessingRoutine back = lexi::LoadPreprocessingRoutine(copy, program);
  if (KeptByIni(r.Program) && back.Program != r.Program) std::abort();
  if (KeptByIni(r.FolderOrFunction) && back.FolderOrFunction != r.FolderOrFunction) std::abort();
  if (KeptByIni(r.Parameters) && back.Parameters != r.Parameters) std::abort();
  return 0;
}
