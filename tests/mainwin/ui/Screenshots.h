#pragma once
// Pictures of windows for review, written to the build tree's
// "screenshots" folder.
#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace lexi::test {

inline std::filesystem::path Shots() {
  const std::filesystem::path shots = std::filesystem::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(shots);
  return shots;
}

inline void SaveShot(QWidget& w, const char* name) {
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString((Shots() / name).string())));
}

}  // namespace lexi::test
