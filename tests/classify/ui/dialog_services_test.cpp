// The services a classification dialog's own passes use answer the user's
// formats and clock as the program's services do.
#include <gtest/gtest.h>

#include "classify/ui/DialogUiServices.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace dialog_services_test {

TEST(DialogUiServices, FormatsAndClockComeFromTheMainServices) {
  test::ScriptedUiServices main;
  main.shortDateFormat = "%d.%m.%Y";
  main.decimalSeparator = ',';
  main.fakeWallNow = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365));
  DialogUiServices dialog(main, nullptr, nullptr);
  const auto when = std::chrono::system_clock::time_point(std::chrono::hours(24 * 40));
  EXPECT_EQ(dialog.ShortDate(when), "10.02.1970");
  EXPECT_EQ(dialog.DecimalSeparator(), ',');
  EXPECT_EQ(dialog.WallNow(), main.fakeWallNow);
}

}  // namespace dialog_services_test
}  // namespace lexi
