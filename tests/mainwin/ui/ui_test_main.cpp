// Window tests run offscreen, in the Fusion style, under one QApplication.
#include <QApplication>
#include <clocale>
#include <QStyleFactory>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Qt takes the user's locale for the C library too; the engine's numbers
  // (files, reports, expressions) are always read and written with ".".
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
