// Opens a large categorization dictionary into the dictionary page offscreen
// and undoes its changes: the file read into the session's tree with its
// ".~AT" backup, the tree view's model reset and the first paint; then the
// backup copied over a changed file, the tree reloaded and painted again.
// For comparison, the same tree copied item by item into a QTreeWidget and
// painted (how the page showed the tree before it had its own model).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_dictionary_page_bench [CATEGORIES] [ENTRIES]
//
// Defaults: 2,000 categories of two levels with 250 entries each (about
// 500,000 lines), as dictionary_files_bench.
#include <QApplication>
#include <QStyleFactory>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace ui_dictionary_page_bench {

using lexi::bench::Clock;
using lexi::bench::Ms;

// Answers the open dialog with one file and every question with Yes.
class AnsweringUi : public lexi::SilentUiServices {
 public:
  std::filesystem::path file;
  bool AskYesNo(const std::string&) override { return true; }
  std::optional<std::filesystem::path> ChooseOpenFile(const lexi::FileChoice&) override { return file; }
};

std::vector<std::string> DictionaryLines(unsigned categories, unsigned entries) {
  std::vector<std::string> lines;
  for (unsigned c = 0; c < categories; ++c) {
    if (c % 10 == 0) lines.push_back("TOPIC " + std::to_string(c / 10));
    lines.push_back("\tCATEGORY " + std::to_string(c));
    for (unsigned e = 0; e < entries; ++e)
      lines.push_back("\t\tW" + std::to_string(((c * entries + e) * 2654435761u) % 100000000u) + " (1)");
  }
  return lines;
}

// The tree copied into a QTreeWidget with a check box per item.
void CopyIntoWidget(const lexi::CategoryTree& tree, QTreeWidget& view) {
  view.clear();
  std::function<void(const lexi::CategoryItem*, QTreeWidgetItem*)> add = [&](const lexi::CategoryItem* item,
                                                                             QTreeWidgetItem* parent) {
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&view);
    row->setText(0, lexi::ToQString(item->Text()));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, item->Checked() ? Qt::Checked : Qt::Unchecked);
    for (size_t i = 0; i < item->ChildCount(); ++i) add(item->Child(i), row);
    row->setExpanded(item->Expanded());
  };
  for (size_t i = 0; i < tree.TopCount(); ++i) add(tree.Top(i), nullptr);
}

}  // namespace ui_dictionary_page_bench

int main(int argc, char** argv) {
  using namespace ui_dictionary_page_bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const unsigned categories = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
  const unsigned entries = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 250;

  lexi::PrivateTempFolder tmp;
  const std::filesystem::path program = tmp.path() / "program", temp = tmp.path() / "temp";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(temp);
  const std::vector<std::string> lines = DictionaryLines(categories, entries);
  const std::filesystem::path cat = tmp.path() / "BIG.CAT";
  lexi::WriteTextLines(cat, lines);

  AnsweringUi ui;
  ui.file = cat;
  lexi::TDM dm(ui);
  lexi::MainSession session({}, lexi::RunFolders{program, temp, tmp.path()}, ui, dm);
  lexi::DictionariesPage page;
  lexi::OptionsBinder binder(lexi::BoundPages{&page}, session.Options, session.State, temp);
  page.Attach(session, binder, nullptr, {});
  page.resize(800, 600);
  page.show();
  QApplication::processEvents();

  // Open: file, backup, model reset; then the first paint.
  auto t0 = Clock::now();
  page.OpenInclusionL->click();
  auto t1 = Clock::now();
  page.repaint();
  auto t2 = Clock::now();
  std::printf("lines %zu, items in the tree %zu\n", lines.size(), session.Tree.Count());
  std::printf("open into the page (file, .~AT backup, model reset): %8.1f ms\n", Ms(t0, t1));
  std::printf("first paint:                                          %8.1f ms\n", Ms(t1, t2));
  std::printf("open total:                                           %8.1f ms\n", Ms(t0, t2));

  // Undo after a change of the file.
  session.Tree.AddChild(session.Tree.Top(0), "CHANGED");
  page.Commands().SaveTreeAndSetLevelLimit();
  auto t3 = Clock::now();
  page.SpeedButton2->click();
  page.repaint();
  auto t4 = Clock::now();
  std::printf("undo (backup over the file, reload, paint):           %8.1f ms\n", Ms(t3, t4));

  // The copying QTreeWidget, for comparison.
  QTreeWidget widget;
  widget.setHeaderHidden(true);
  widget.resize(800, 600);
  widget.show();
  QApplication::processEvents();
  auto t5 = Clock::now();
  CopyIntoWidget(session.Tree, widget);
  auto t6 = Clock::now();
  widget.repaint();
  auto t7 = Clock::now();
  std::printf("QTreeWidget copy of the tree:                         %8.1f ms\n", Ms(t5, t6));
  std::printf("QTreeWidget first paint:                              %8.1f ms\n", Ms(t6, t7));
  std::printf("QTreeWidget total (after the file is read):           %8.1f ms\n", Ms(t5, t7));
  std::printf("peak memory %.0f MiB\n", lexi::bench::PeakMiB());
  // The page goes before the session.
  page.Detach();
  session.Tree.SetObserver(nullptr);
  return 0;
}
