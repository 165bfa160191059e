#pragma once
// The text of a document file to classify, read without a window: PDF
// through poppler's text of each page, rich text through our RTF reader,
// plain text, and word-processor files through Debian's converters
// ("catdoc" for ".DOC", "wpd2text" for ".WPD", "wps2text" for Windows
// Write's ".WRI"), which run without a shell, with a time-out, their output
// going to a file of the private temp folder. HTML is handed back as UTF-8
// markup: its text is taken by the window side's text document.
//
// A document is read whole or not at all: a file, or an extracted text,
// larger than kMaxDocumentBytes is refused, so one huge file cannot exhaust
// memory. A file that no reader here understands (an unknown extension) is
// refused too, rather than its bytes being classified as if they were text.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class UiServices;

// The largest document file, and the largest text extracted from one.
inline constexpr uintmax_t kMaxDocumentBytes = uintmax_t{64} << 20;

// The message for a document above that size.
std::string DocumentTooLargeMessage(const std::filesystem::path& file);

// How a file is read, by its extension compared exactly, regardless of
// letter case: ".PDF", ".RTF", ".HTM"/".HTML", ".TXT"; anything else goes
// to a converter.
enum class DocumentKind { Pdf, Rtf, Html, Text, Converted };
DocumentKind DocumentKindOf(const std::filesystem::path& file);

// Appends one PDF page's text (LF or CR LF line ends) to lines. A line of
// 60 characters or more that does not end in ".", "!" or "?", followed by
// more text whose next character is not TAB, CR or LF, is joined to the
// next line with one space (the text of a paragraph wrapped by the page);
// the page ends with its remaining text and one empty line.
void AppendPdfPageLines(std::string_view pageText, std::vector<std::string>& lines);

// The text of every page of a PDF file, in the order of its content (not
// its layout), converted to cp1252 ("?" for characters the code page
// lacks). False, lines left empty, for a file that cannot be opened, is
// damaged or locked; poppler's own messages are silenced.
bool ExtractPdfText(const std::filesystem::path& file, std::vector<std::string>& lines);

// Where and how the converters run.
struct ConverterSettings {
  std::string SearchPath;             // the PATH the converters are found on
  std::filesystem::path TempFolder;   // the private temp folder: their output
  std::chrono::milliseconds Timeout{60000};
  UiServices* Ui = nullptr;           // its clock measures the time-out; its Stop ends a converter
};

// The first executable file called program in the ":"-separated folders.
std::optional<std::filesystem::path> FindOnPath(std::string_view program, std::string_view searchPath);

struct DocumentText {
  bool Loaded = false;
  // Text holds the page's markup as UTF-8: the window side takes its text.
  bool Html = false;
  // A WordPerfect document: the editor shows it in "Times New Roman".
  bool TimesFont = false;
  std::string Text;   // cp1252, unless Html
  std::string Error;  // why it was not loaded (cp1252)
};

// Reads a document as its kind says; never throws for a bad file.
DocumentText ReadDocumentText(const std::filesystem::path& file, const ConverterSettings& settings);

// An HTML file's bytes as UTF-8: in the charset its markup declares
// (UTF-8, or cp1252 for the Western single-byte sets), else UTF-8 when the
// bytes are valid UTF-8, else cp1252.
std::string HtmlBytesToUtf8(std::string_view bytes);

}  // namespace lexi
