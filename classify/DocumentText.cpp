/*
 * Reads a document file into a DocumentText, choosing the reader by the file's extension. A PDF's
 * text is taken in a child process that writes to an anonymous memory file. RTF, HTML and plain
 * text are read in this process. Any other extension goes to an external converter found on the
 * search path, which writes its standard output to a work file in the temp folder.
 * ReadDocumentText checks that the file exists and is not too large before it dispatches. Every
 * refusal or failure comes back as a DocumentText with an Error message, and both out-of-process
 * readers are polled through ReaderWatch for the user's Stop and for the time-out.
 */
#include "classify/DocumentText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "engine/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/Process.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"

namespace lexi {

namespace fs = std::filesystem;

namespace document_text_impl {

// Only the file name is used, without its folders, and it is converted from UTF-8 so that it fits
// the cp1252 Error text.
std::string Shown(const fs::path& file) { return cp1252::FromUtf8(file.filename().string()); }

// Every failure reads the same way: the shown name, then the reason. Loaded stays false and Text
// stays empty.
DocumentText Failure(const fs::path& file, const std::string& why) {
  DocumentText d;
  d.Error = "The document " + Shown(file) + " cannot be read: " + why;
  return d;
}

// The refusal for size shares its wording with DocumentTooLargeMessage, so every caller reports
// the limit in the same words.
DocumentText TooLarge(const fs::path& file) {
  DocumentText d;
  d.Error = DocumentTooLargeMessage(file);
  return d;
}

// This is the only place that sets Loaded, so a DocumentText with text always has Loaded true.
DocumentText Loaded(std::string text) {
  DocumentText d;
  d.Loaded = true;
  d.Text = std::move(text);
  return d;
}

// poppler reports damaged files on standard error; the failure is ours to tell.
void SilencePoppler() {
  // call_once installs the empty handler only once per process, even when several threads read
  // PDFs at the same time. The nullptr is the closure data, which the handler ignores.
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Only the last character counts: "Done." ends a sentence, but "Done.)" and a line ending in a
// space do not.
bool EndsSentence(const std::string& line) {
  return !line.empty() && (line.back() == '.' || line.back() == '!' || line.back() == '?');
}

// A converter's output file in the private temp folder, removed with it.
class OutputFile {
 public:
  // mkostemp replaces the six X with a unique suffix and creates the file, so two conversions in
  // one folder never share a name. O_CLOEXEC keeps the descriptor out of the converter. The
  // descriptor is closed at once, so only the empty file remains, and Convert points the
  // converter's standard output at it by path.
  explicit OutputFile(const fs::path& folder) {
    std::string name = (folder / "converted-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot make a work file in " + folder.string());
    ::close(fd);
    path_ = name;
  }
  // The error_code overload swallows removal errors, so the destructor never throws, and a file
  // that is already gone causes no failure.
  ~OutputFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  // Copies are refused, because each copy would remove the same file when it is destroyed.
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// program is a bare name that FindOnPath looks up, and arguments come before the document's path.
struct Converter {
  const char* program;
  std::vector<std::string> arguments;  // the file goes last
};

// Every converter writes UTF-8 text to its standard output.
std::optional<Converter> ConverterFor(const fs::path& file) {
  // Upper-casing lets ".doc", ".Doc" and ".DOC" all pick the same converter.
  const std::string ext = cp1252::ToUpper(file.extension().string());
  if (ext == ".DOC") return Converter{"catdoc", {"-w", "-d", "utf-8"}};
  if (ext == ".WPD") return Converter{"wpd2text", {}};
  if (ext == ".WRI") return Converter{"wps2text", {}};
  return std::nullopt;
}

// What ends a reader that runs outside this process: the user's Stop, or
// the time-out of the settings, whichever comes first.
class ReaderWatch {
 public:
  // The start time is taken here, so a watch must be made just before its reader starts. settings
  // is held by reference and must outlive the watch.
  explicit ReaderWatch(const ConverterSettings& settings) : settings_(settings), start_(Now()) {}
  // This is polled repeatedly while a reader runs. A Stop request returns true without marking a
  // time-out. Once the elapsed time reaches Timeout, timedOut_ stays set, so TimedOut can later
  // tell the two endings apart. For example, with a Timeout of 60000 ms, a poll 60000 ms after the
  // start returns true and sets timedOut_.
  bool StopWanted() {
    if (settings_.Ui && settings_.Ui->StopRequested()) return true;
    if (Now() - start_ >= settings_.Timeout) timedOut_ = true;
    return timedOut_;
  }
  bool TimedOut() const { return timedOut_; }

 private:
  // With a UiServices its clock is used, so a test clock can drive the time-out. Without one, the
  // steady clock is used.
  std::chrono::steady_clock::time_point Now() const {
    return settings_.Ui ? settings_.Ui->SteadyNow() : std::chrono::steady_clock::now();
  }
  const ConverterSettings& settings_;
  std::chrono::steady_clock::time_point start_;
  bool timedOut_ = false;
};

// Runs the converter for the extension with no shell, its output going to an OutputFile. The run
// is polled for Stop, time-out and output size, and the finished output is then read as imported
// text.
DocumentText Convert(const fs::path& file, const ConverterSettings& settings) {
  const std::optional<Converter> converter = ConverterFor(file);
  // An unknown extension ends here, before any program is searched for.
  if (!converter) return Failure(file, "no converter reads files of this kind.");
  const std::optional<fs::path> program = FindOnPath(converter->program, settings.SearchPath);
  if (!program) return Failure(file, std::string("the converter ") + converter->program + " was not found.");
  // The converter runs in the work folder, which must be a real one.
  if (settings.TempFolder.empty() || !settings.TempFolder.is_absolute())
    return Failure(file, "there is no work folder for the converter.");
  // The OutputFile is made before the run, so its destructor removes the output on every return
  // below, whether the text was loaded, too large or failed.
  OutputFile output(settings.TempFolder);
  ProcessRequest request;
  request.program = *program;
  request.arguments = converter->arguments;
  // The converter runs in the work folder; an absolute name also never
  // reads as an option.
  request.arguments.push_back(fs::absolute(file).string());
  request.workingFolder = settings.TempFolder;
  // TMPDIR and TEMP point any scratch files the converter makes into the same private folder.
  request.environment = {{"TMPDIR", settings.TempFolder.string()}, {"TEMP", settings.TempFolder.string()}};
  request.standardOutput = output.path();
  // The watch starts here, so the time-out covers only the converter's run.
  ReaderWatch watch(settings);
  bool tooLarge = false;
  // Returning true from this poll asks RunProgramAndWait to end the program. It returns true on
  // Stop, on time-out, or once the output has passed kMaxDocumentBytes.
  const ProcessResult result = RunProgramAndWait(request, [&] {
    if (watch.StopWanted()) return true;
    // Output past the limit would be refused anyway: the converter is
    // stopped before it fills the disk.
    std::error_code sizeError;
    // A failed size query, for example while the file is being written, is ignored, and the size
    // is checked again at the next poll.
    const uintmax_t written = fs::file_size(output.path(), sizeError);
    if (!sizeError && written > kMaxDocumentBytes) tooLarge = true;
    return tooLarge;
  });
  const std::string name = converter->program;
  if (result.outcome == ProcessResult::Outcome::StartFailed)
    return Failure(file, "the converter " + name + " could not start: " + result.error);
  // tooLarge is tested before the general Stopped case, because a size stop also ends as Stopped.
  // A stop that is neither a size stop nor a time-out is the user's and reads simply "stopped.".
  if (result.outcome == ProcessResult::Outcome::Stopped && tooLarge) return TooLarge(file);
  if (result.outcome == ProcessResult::Outcome::Stopped)
    return Failure(file, watch.TimedOut() ? "the converter " + name + " did not finish in time." : "stopped.");
  if (result.exitCode != 0)
    return Failure(file, "the converter " + name + " failed (exit status " + std::to_string(result.exitCode) + ").");
  std::error_code ec;
  // The size is checked again after a normal finish, because the converter may have written its
  // last bytes after the last poll.
  const uintmax_t size = fs::file_size(output.path(), ec);
  if (ec) return Failure(file, "the converter's output cannot be read.");
  if (size > kMaxDocumentBytes) return TooLarge(file);
  // The output goes through ImportedTextToCp1252, the same conversion that plain ".TXT" files use.
  DocumentText d = Loaded(ImportedTextToCp1252(ReadFileBytes(output.path())));
  // Only ".WPD", compared regardless of case, sets TimesFont.
  d.TimesFont = cp1252::ToUpper(file.extension().string()) == ".WPD";
  return d;
}

}  // namespace document_text_impl

// The shift by 20 gives whole megabytes: 64 << 20 bytes shows as "64 MB".
std::string DocumentTooLargeMessage(const fs::path& file) {
  return "The document " + document_text_impl::Shown(file) + " is larger than " +
         std::to_string(kMaxDocumentBytes >> 20) + " MB and is not loaded.";
}

// Every other extension, and a file with no extension, is Converted. Convert then refuses it when
// ConverterFor knows no program for it.
DocumentKind DocumentKindOf(const fs::path& file) {
  const std::string ext = cp1252::ToUpper(file.extension().string());
  if (ext == ".PDF") return DocumentKind::Pdf;
  if (ext == ".RTF") return DocumentKind::Rtf;
  if (ext == ".HTM" || ext == ".HTML") return DocumentKind::Html;
  if (ext == ".TXT") return DocumentKind::Text;
  return DocumentKind::Converted;
}

// Lines that are wrapped inside a paragraph are joined, and other lines are kept separate. For
// example, a 70-character line that does not end a sentence, followed by "next words\n", becomes
// one line with a space between the two parts. A line followed by a TAB-indented line or an empty
// line stays on its own.
void AppendPdfPageLines(std::string_view page, std::vector<std::string>& lines) {
  std::string line;  // the line being built, joined lines included
  size_t pos = 0;
  while (true) {
    const size_t lf = page.find('\n', pos);
    if (lf == std::string_view::npos) break;
    size_t end = lf;
    // Only a CR directly before the LF is dropped, so CR LF and LF line ends give the same lines.
    if (end > pos && page[end - 1] == '\r') --end;
    line.append(page.substr(pos, end - pos));
    pos = lf + 1;
    // more is false at the end of the page and before an indented or empty line, so in those
    // places the current line always ends.
    const bool more = pos < page.size() && page[pos] != '\t' && page[pos] != '\r' && page[pos] != '\n';
    if (line.size() >= 60 && !document_text_impl::EndsSentence(line) && more) {
      line += ' ';
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
  }
  // Text after the last LF is kept as a final line. A joined line still open when the loop breaks
  // ends up here too, with its trailing space followed by that text.
  line.append(page.substr(pos));
  if (!line.empty()) lines.push_back(std::move(line));
  // The empty entry marks the end of the page, so every page, even one with no text, adds at least
  // this one line.
  lines.emplace_back();
}

// Each failure clears lines, so a caller never gets part of a document.
bool ExtractPdfText(const fs::path& file, std::vector<std::string>& lines) {
  lines.clear();
  document_text_impl::SilencePoppler();
  try {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
    // A document locked by a password is refused rather than read as empty.
    if (!doc || doc->is_locked()) return false;
    size_t total = 0;
    for (int i = 0; i < doc->pages(); ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      if (!page) {
        lines.clear();
        return false;
      }
      // An empty rectf takes the whole page, and raw_order_layout gives the text in content order,
      // not layout order.
      const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
      std::string text = cp1252::FromUtf8(std::string_view(utf8.data(), utf8.size()));
      // poppler ends a page with a form feed.
      while (!text.empty() && text.back() == '\f') text.pop_back();
      // Each page is charged its length plus two bytes, and the extraction stops as soon as the
      // running total passes the limit, before the later pages are read.
      total += text.size() + 2;
      if (total > kMaxDocumentBytes) {
        lines.clear();
        return false;
      }
      AppendPdfPageLines(text, lines);
    }
    return true;
  } catch (...) {
    lines.clear();
    return false;
  }
}

// A name containing a slash is refused, so only a bare program name is searched for. For example,
// with searchPath "/usr/bin::bin:/bin", catdoc is tried as /usr/bin/catdoc, the empty and relative
// entries are skipped, and then /bin/catdoc is tried.
std::optional<fs::path> FindOnPath(std::string_view program, std::string_view searchPath) {
  if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
  size_t pos = 0;
  // The <= lets a trailing ':' produce one last empty entry, which is skipped. An empty searchPath
  // gives a single empty entry and so returns nullopt.
  while (pos <= searchPath.size()) {
    size_t end = searchPath.find(':', pos);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string_view folder = searchPath.substr(pos, end - pos);
    // An empty or relative entry would depend on the working folder: never
    // searched.
    if (!folder.empty() && folder.front() == '/') {
      const fs::path candidate = fs::path(folder) / program;
      std::error_code ec;
      // Both checks are needed, because a folder can have execute permission, and a regular file
      // may not be executable for this user.
      if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

std::string HtmlBytesToUtf8(std::string_view bytes) {
  // Only the first 4096 bytes are searched, lower-cased so that "Charset=UTF-8" matches as well.
  const std::string head = cp1252::ToLower(bytes.substr(0, 4096));
  const size_t at = head.find("charset=");
  if (at != std::string::npos) {
    // Quotes and spaces after "=" are skipped, and the name then runs over letters, digits, "-"
    // and "_". For example, charset="Windows-1252" gives windows-1252.
    size_t i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' ')) ++i;
    size_t end = i;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' ||
                                 head[end] == '_'))
      ++end;
    const std::string charset = head.substr(i, end - i);
    // The UTF-8 bytes are returned unchanged, and the Western single-byte sets are converted from
    // cp1252.
    if (charset == "utf-8" || charset == "utf8") return std::string(bytes);
    for (const char* western : {"windows-1252", "cp1252", "iso-8859-1", "latin1", "iso-8859-15", "us-ascii", "ascii"})
      if (charset == western) return cp1252::ToUtf8(bytes);
  }
  // When no charset is declared, or the declared one is not recognised, the bytes themselves
  // decide: valid UTF-8 is kept, and anything else is read as cp1252.
  return IsValidUtf8(bytes) ? std::string(bytes) : cp1252::ToUtf8(bytes);
}

// A PDF's text is taken in a child process: a page that inflates to
// hundreds of megabytes keeps poppler busy for a long time in one call,
// which only ending the process can cut short. The child writes the text to
// an anonymous file that the parent reads when it has ended.
DocumentText ReadPdf(const fs::path& file, const ConverterSettings& settings) {
  using namespace document_text_impl;
  // The anonymous file is created before the child starts, so the child and the parent share it.
  const int fd = ::memfd_create("pdf-text", MFD_CLOEXEC);
  if (fd < 0) return Failure(file, std::string("no work file for its text: ") + std::strerror(errno));
  ReaderWatch watch(settings);
  // Only a zero exit counts as success. The 3 for no text and the 4 for a failed write both read
  // below as an unreadable PDF.
  const ProcessResult result = RunInChildAndWait(
      [&]() -> int {
        std::vector<std::string> lines;
        if (!ExtractPdfText(file, lines)) return 3;
        const std::string text = JoinLinesCrlf(lines);
        for (size_t done = 0; done < text.size();) {
          const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
          // A write interrupted by a signal is retried. A write that returns 0 is treated as a
          // failure, so the loop cannot spin forever.
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return 4;
          done += static_cast<size_t>(n);
        }
        return 0;
      },
      [&] { return watch.StopWanted(); });
  std::string text;
  // Only a finished child with exit code 0 leaves text that is worth reading.
  const bool finished = result.outcome == ProcessResult::Outcome::Finished && result.exitCode == 0;
  if (finished) {
    // The child's writes move the shared file offset, so seeking to the end gives the text's size.
    // pread then reads from offset 0 without depending on that offset.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  // A start failure and a stop are reported before the general case, each with its own reason.
  if (result.outcome == ProcessResult::Outcome::StartFailed)
    return Failure(file, "its text could not be taken: " + result.error);
  if (result.outcome == ProcessResult::Outcome::Stopped)
    return Failure(file, watch.TimedOut() ? "its text was not taken in time." : "stopped.");
  // Any other ending, such as a non-zero exit code, reads as a damaged or locked file.
  if (!finished) return Failure(file, "it is no readable PDF file (damaged or locked).");
  return Loaded(std::move(text));
}

// The file's own size is checked before any reader runs, and the readers check their extracted
// text against the same limit.
DocumentText ReadDocumentText(const fs::path& file, const ConverterSettings& settings) {
  using namespace document_text_impl;
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a missing path and a folder both
  // give "does not exist".
  if (!fs::is_regular_file(file, ec)) return Failure(file, "the file does not exist.");
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return Failure(file, ec.message());
  if (size > kMaxDocumentBytes) return TooLarge(file);
  // An exception derived from std::exception that a reader throws becomes a Failure carrying its
  // message.
  try {
    switch (DocumentKindOf(file)) {
      case DocumentKind::Pdf:
        return ReadPdf(file, settings);
      case DocumentKind::Rtf:
        return Loaded(ReadRtf(ReadFileBytes(file)).text);
      case DocumentKind::Html: {
        DocumentText d = Loaded(HtmlBytesToUtf8(ReadFileBytes(file)));
        d.Html = true;
        return d;
      }
      case DocumentKind::Text:
        return Loaded(ImportedTextToCp1252(ReadFileBytes(file)));
      case DocumentKind::Converted:
        return Convert(file, settings);
    }
  } catch (const std::exception& e) {
    return Failure(file, e.what());
  }
  // This is reached only for a DocumentKind value outside the five cases of the switch.
  return Failure(file, "unknown kind.");
}

}  // namespace lexi
