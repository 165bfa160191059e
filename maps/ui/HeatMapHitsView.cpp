// The heat map's hit list: the selected cells' keywords and groups, the
// records behind them, and the window that lists them.
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "engine/UiHelpers.h"
#include "maps/HeatMapHits.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "maps/ui/HitListWindow.h"

namespace lexi {

// Each keyword and each table column appears once, sorted; two cells selected in one row and two
// groups give one keyword and two columns.
void THeatMapDlg::SelectedHitCells(std::vector<std::string>& keywords, std::vector<int>& columns) const {
  keywords.clear();
  columns.clear();
  const HeatGridState& s = *state_;
  for (const QModelIndex& i : HeatGrid->selectionModel()->selectedIndexes()) {
    // Column 0 holds the keywords, not cells.
    if (i.column() < 1 || i.row() < 0) continue;
    const size_t row = static_cast<size_t>(i.row());
    const size_t col = static_cast<size_t>(i.column() - 1);
    // Indices beyond the current orders are skipped.
    if (row >= s.rowOrder.size() || col >= s.colOrder.size()) continue;
    keywords.push_back(input_.keywords[static_cast<size_t>(s.rowOrder[row])]);
    columns.push_back(s.colOrder[col]);
  }
  std::sort(keywords.begin(), keywords.end());
  keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
}

void THeatMapDlg::ShowHits() {
  // Without a hit source or a UI there is no list to show.
  if (!host_.hitSource || !host_.ui) return;
  HitListHost hit;
  hit.ui = host_.ui;
  hit.settingsFile = host_.settingsFile;
  hit.source = host_.hitSource();
  hit.saveTable = host_.saveTable;
  hit.printTable = host_.printTable;
  std::vector<int> columns;
  SelectedHitCells(hit.keywords, columns);
  std::vector<HeatHit> hits;
  try {
    // Without a text store and its groups the search is skipped, and the empty result reports "No
    // hit!".
    if (hit.source.text.store && hit.source.text.groups)
      hits = FindHeatHits(*hit.source.text.store, *hit.source.text.groups, hit.keywords, columns);
  } catch (const std::exception& e) {
    ShowErrorBox(*host_.ui, e.what());
    return;
  }
  if (hits.empty()) {
    host_.ui->ShowInformation("No hit!");
    return;
  }
  // The hit window takes over the host data and the hits, and runs modally.
  THitDlg window(std::move(hit), std::move(hits), this);
  window.Initialize();
  window.exec();
}

}  // namespace lexi
