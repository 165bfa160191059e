// Fuzz target for the text of an HTML document to classify: any bytes read
// from a ".htm" file load as the page's markup in UTF-8 (the window takes
// its text from there). The markup is valid UTF-8 unless the page declares
// UTF-8 itself, in which case its bytes are handed on as they are.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh html_text 600
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classify/DocumentText.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string markup = lexi::HtmlBytesToUtf8(bytes);
  const std::string head = lexi::cp1252::ToLower(bytes.substr(0, 4096));
  const bool declaresUtf8 = head.find("charset=") != std::string::npos && head.find("utf") != std::string::npos;
  if (!declaresUtf8 && !lexi::IsValidUtf8(markup)) std::abort();
  if (lexi::IsValidUtf8(bytes) && markup.size() < bytes.size()) std::abort();

  const auto file = lexi::fuzz::ScratchFolder() / "fuzz.htm";
  lexi::fuzz::WriteScratch(file, bytes);
  lexi::ConverterSettings settings;
  settings.TempFolder = lexi::fuzz::ScratchFolder();
  const lexi::DocumentText d = lexi::ReadDocumentText(file, settings);
  if (!d.Loaded || !d.Html || d.Text != markup) std::abort();
  return 0;
}
