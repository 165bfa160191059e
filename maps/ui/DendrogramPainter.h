#pragma once
// The dendrogram on the Qt side: a painter that draws any band of a
// DendrogramLayout (on screen only the visible band is painted; copies,
// saved pictures and printouts render the whole picture from the same
// painter), and DrawDendrogram, which lays a tree out in "Arial" and shows
// it in a TImageZoom.
#include <QPainter>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Pictures.h"
#include "maps/DendrogramLayout.h"

namespace lexi {

class TImageZoom;

void PaintDendrogram(QPainter& painter, const DendrogramLayout& layout, const QRect& band);

// The pen of a link: its colour, width and dots.
QPen DendrogramLinkPen(const DendrogramLink& link);

// The layout as a picture of its size.
QtPicture DendrogramPicture(std::shared_ptr<const DendrogramLayout> layout);

// Lays the tree out for the tree control's size and shows it there; the
// label width (where the links start) and the drawn cluster file lines are
// returned. On bad input nothing is drawn: null, with the error, and the
// control and the drawn lines keep what they had.
std::shared_ptr<const DendrogramLayout> DrawDendrogram(TImageZoom& tree, const std::vector<std::string>& clusterFileLines,
                                                       const std::vector<std::string>& stepLines,
                                                       const std::vector<ClusterListEntry>& clusterList,
                                                       DendrogramOptions options, int& labelWidth,
                                                       std::vector<std::string>& drawnClusterLines, std::string& error);

}  // namespace lexi
