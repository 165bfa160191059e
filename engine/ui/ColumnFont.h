#pragma once
// The face of texts that line up in columns (padded labels, TAB columns).
// The platform's fixed font depends on whatever fonts a machine has, and
// some of them are reported as proportional; the family here is one the
// package list installs, with the monospace hint for the font matcher.
#include <QFont>
#include <QString>

namespace lexi {

inline constexpr const char* kColumnFontFamily = "Liberation Mono";

// family: a window whose own face is named (its metric-compatible face in
// the package list is "Liberation Mono") asks for it first. pointSize -1
// keeps the application's size.
QFont ColumnFont(const QString& family = kColumnFontFamily, int pointSize = -1);

}  // namespace lexi
