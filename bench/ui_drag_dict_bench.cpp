// The drag-and-drop dictionary editor at scale. Prints the median of 3 runs:
//  1. LoadGrid of a frequency grid of N words (default 200,000) against a
//     dictionary of 5,000 categories (the tree copy, the name set, the row
//     filter through the grid's view and the column fit);
//  2. OK with 10,000 pending lines (9,000 into categories, 1,000 into the
//     exclusion list) into a 100,000-line dictionary: one change, one save
//     of each file.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_drag_dict_bench [words]
#include <QApplication>
#include <QStyleFactory>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchUtil.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DragDictEditor.h"
#include "mainwin/MainSession.h"
#include "analysis/ui/ViewGridSource.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/FrequencyTableModel.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace ui_drag_dict_bench {

namespace fs = std::filesystem;
using lexi::bench::Clock;

std::string Word(uint64_t i) {
  std::string w;
  for (uint64_t x = i * 2654435761u + 7; w.size() < 4 || x; x /= 26) w += static_cast<char>('A' + x % 26);
  return w + std::to_string(i % 97);
}

// 100 top-level categories of 50 sub-categories each (5,000 below the top),
// `entries` entries under each sub-category. Category names are words of
// the grid, so the filter has rows to drop.
std::vector<std::string> Dictionary(int entries) {
  std::vector<std::string> lines;
  uint64_t next = 0;
  for (int a = 0; a < 100; ++a) {
    lines.push_back(Word(next++ * 40));
    for (int b = 0; b < 50; ++b) {
      lines.push_back("\t" + Word(next++ * 40));
      for (int e = 0; e < entries; ++e) lines.push_back("\t\tENTRY" + std::to_string(next) + "_" + std::to_string(e) + " (1)");
    }
  }
  return lines;
}

void MakeWords(lexi::RunState& s, int n) {
  s.WordFreqList.BeginCounting();
  for (int i = 0; i < n; ++i) s.WordFreqList.AppendWithValue(Word(static_cast<uint64_t>(i)), i + 1, 1e6 / (i + 1) + 1);
  s.WordFreqList.EndCounting();
  s.TotalWordsRead = static_cast<double>(n) * 10;
  s.ValidCaseCount = 50000;
}

struct Session {
  lexi::SilentUiServices ui;
  lexi::TDM dm{ui};
  fs::path root;
  std::unique_ptr<lexi::MainSession> s;
  explicit Session(const fs::path& folder) : root(folder) {
    fs::create_directories(root / "temp");
    fs::create_directories(root / "settings");
    lexi::RunFolders folders{root, root / "temp", root / "settings"};
    s = std::make_unique<lexi::MainSession>(std::vector<std::string>{}, folders, ui, dm);
  }
};

}  // namespace ui_drag_dict_bench

int main(int argc, char** argv) {
  using namespace ui_drag_dict_bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  const fs::path root = fs::temp_directory_path() / ("drag_dict_bench_" + std::to_string(getpid()));

  {
    // 1. LoadGrid.
    Session m(root / "load");
    lexi::WriteTextLines(root / "load/DICT.CAT", Dictionary(1));
    m.s->Options.ChangeL = (root / "load/DICT.CAT").string();
    MakeWords(m.s->State, n);
    m.s->State.Show = lexi::ShowMode::All;
    lexi::FrequencyTableModel model(m.s->State);
    QTableView grid;
    grid.setModel(&model);
    lexi::FillWordGrid(m.s->State);
    model.Refill();
    lexi::CategoryTreeEditor editor(*m.s);
    lexi::TDragDictDlg::Host host;
    host.Session = m.s.get();
    host.Editor = &editor;
    lexi::TDragDictDlg dlg(m.ui, host, nullptr);
    dlg.resize(1000, 700);
    int rows = 0;
    const lexi::bench::Timing t = lexi::bench::Median3([&] {
      dlg.LoadGrid(grid);
      rows = dlg.WGrid->model()->rowCount();
    });
    std::printf("LoadGrid: %d source rows, 5000 categories -> %d rows: %.3f s wall, %.3f s cpu\n",
                model.rowCount(), rows, t.wall, t.cpu);
    // Its parts: the tree, and the rows read through the grid's view.
    const lexi::bench::Timing tree = lexi::bench::Median3([&] { dlg.LoadDict(); });
    const auto names = lexi::CategoryNameSet(
        lexi::DragTreeItems(lexi::ReadTextLines(root / "load/DICT.CAT"), false, false, "DICT.CAT"));
    const lexi::bench::Timing copy =
        lexi::bench::Median3([&] { lexi::CopyGridRows(lexi::ViewGridSource(grid), names); });
    std::printf("  of which the tree %.3f s, the rows read and filtered %.3f s (cpu)\n", tree.cpu, copy.cpu);
  }
  {
    // 2. OK with 10,000 pending lines into a 100,000-line dictionary; only
    // the OK is timed.
    const std::vector<std::string> dict = Dictionary(19);
    std::vector<lexi::bench::Timing> runs;
    size_t left = 0;
    for (int run = 0; run < 3; ++run) {
      Session m(root / ("ok" + std::to_string(run)));
      lexi::WriteTextLines(m.root / "DICT.CAT", dict);
      lexi::WriteTextLines(m.root / "DICT.EXC", {"THE", "A"});
      m.s->Options.ChangeL = (m.root / "DICT.CAT").string();
      m.s->Options.ExclusionL = (m.root / "DICT.EXC").string();
      lexi::LoadCategoryTree(m.s->Tree, m.root / "DICT.CAT");
      lexi::CategoryTreeEditor editor(*m.s);
      lexi::PendingAssignments pending;
      // Each top-level category takes 1 + 50 * 20 lines, each of its
      // sub-categories 20.
      for (int i = 0; i < 10000; ++i) {
        lexi::DragTarget target;
        if (i % 10 == 9) {
          target.Kind = lexi::DragItemKind::ExclusionList;
        } else {
          const size_t a = static_cast<size_t>((i * 7) % 100), b = static_cast<size_t>((i * 13) % 50);
          target.Kind = lexi::DragItemKind::Category;
          target.Path = dict[a * 1001] + "\\" + dict[a * 1001 + 1 + b * 20].substr(1);
        }
        pending.Move(target, {{"NEW WORD " + std::to_string(i), "1"}});
      }
      const auto t0 = Clock::now();
      const double c0 = lexi::bench::CpuSeconds();
      lexi::ApplyPendingAssignments(pending, *m.s, editor);
      runs.push_back({lexi::bench::Seconds(t0), lexi::bench::CpuSeconds() - c0});
      left = pending.Count();
    }
    std::sort(runs.begin(), runs.end(), [](const auto& x, const auto& y) { return x.wall < y.wall; });
    std::printf("OK: 10000 pending lines into a %zu-line dictionary: %.3f s wall, %.3f s cpu (%zu left)\n",
                dict.size(), runs[1].wall, runs[1].cpu, left);
  }
  fs::remove_all(root);
  return 0;
}
