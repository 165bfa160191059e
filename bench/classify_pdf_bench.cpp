// The text of a 200-page PDF (tools/make_pdf.py --pages 200 --flate)
// through ExtractPdfText, against Debian's `pdftotext -raw` on the same
// file: the best of 5 runs of each, and their ratio.
//
//   /usr/bin/python3 tools/make_pdf.py /tmp/bench200.pdf --flate --pages 200
//   classify_pdf_bench /tmp/bench200.pdf
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "classify/DocumentText.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
  using lexi::bench::Clock;
  using lexi::bench::Seconds;
  if (argc != 2) {
    std::fprintf(stderr, "usage: classify_pdf_bench FILE.pdf\n");
    return 2;
  }
  const std::string file = argv[1];
  double ours = 1e9, theirs = 1e9;
  size_t lines = 0;
  for (int run = 0; run < 5; ++run) {
    std::vector<std::string> text;
    auto t0 = Clock::now();
    if (!lexi::ExtractPdfText(file, text)) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    ours = std::min(ours, Seconds(t0));
    lines = text.size();
    t0 = Clock::now();
    const lexi::ProcessResult r =
        lexi::RunProgramAndWait({"/usr/bin/pdftotext", {"-raw", file, "/dev/null"}, {}, {}, {}}, {});
    if (r.outcome != lexi::ProcessResult::Outcome::Finished || r.exitCode != 0) {
      std::fprintf(stderr, "pdftotext failed\n");
      return 1;
    }
    theirs = std::min(theirs, Seconds(t0));
  }
  std::printf("ExtractPdfText: %.3f s (%zu lines); pdftotext -raw: %.3f s; ratio %.2f\n", ours, lines, theirs,
              ours / theirs);
  return 0;
}
