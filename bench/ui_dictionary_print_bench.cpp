// The dictionary printout on a 100,000-item dictionary (1,000 top-level
// categories of 99 entries each by default): the page layout alone, and the
// whole printout into a PDF file (measures, layout and painting), with the
// page breaks on root categories off, two columns, 8 points, title and
// footer on. Median of 3.
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_dictionary_print_bench [categories] [entries]
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchUtil.h"
#include "engine/ui/Printing.h"
#include "mainwin/DictionaryPrint.h"
#include "mainwin/ui/DictionaryPrinter.h"
#include "platform/Folders.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const int categories = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int entries = argc > 2 ? std::atoi(argv[2]) : 99;

  lexi::DictionaryPrintJob job;
  for (int c = 0; c < categories; ++c) {
    job.Items.push_back({"CATEGORY " + std::to_string(c), 0, true, true, entries > 0});
    for (int e = 0; e < entries; ++e)
      job.Items.push_back({"ENTRY" + std::to_string(c) + "_" + std::to_string(e) + " (1)", 1, true, true, false});
  }
  job.TreeFont = QFont();
  job.Settings.isTitle = true;
  job.Texts = {"Dictionary", "BENCH.CAT", "2026-12-13"};

  lexi::PrivateTempFolder dir;
  lexi::SilentUiServices ui;
  lexi::PrintTarget target;
  target.pdfFile = dir.path() / "dictionary.pdf";
  size_t pages = 0;
  lexi::PrintMeasures measures;
  {
    lexi::PrintOutput out(target);
    if (!out.Printer()) {
      std::fprintf(stderr, "Cannot make the file %s.\n", target.pdfFile.string().c_str());
      return 1;
    }
    measures = lexi::MeasuresOn(*out.Printer(), job);
    out.Finish(ui, false);
  }
  const lexi::bench::Timing layout = lexi::bench::Median3([&] {
    pages = lexi::LayOutDictionaryPrint(job.Items, measures, job.Settings, job.Texts).size();
  });
  bool printed = true;
  const lexi::bench::Timing pdf = lexi::bench::Median3([&] {
    lexi::PrintOutput out(target);
    QPrinter* printer = out.Printer();
    printed = out.Finish(ui, printer && lexi::PaintDictionary(*printer, job)) && printed;
  });
  std::printf("items %zu  pages %zu\n", job.Items.size(), pages);
  std::printf("layout: %.3f s wall, %.3f s cpu\n", layout.wall, layout.cpu);
  std::printf("print to PDF: %.3f s wall, %.3f s cpu, %s\n", pdf.wall, pdf.cpu, printed ? "written" : "FAILED");
  return printed ? 0 : 1;
}
