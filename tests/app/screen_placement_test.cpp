// Keeping the window's frame on the screen: the rule over common screens and
// scale factors, then the real window on the test screen.
#include "app/screen_placement.h"

#include <QScreen>

#include "tests/app/form_fixture.h"
#include "tests/support/named_rows.h"

namespace {

// The frame of the 500 x 293 client area with a title bar of 31 and borders of
// 8 (logical pixels, as a desktop with scaling reports them), at 367, 202.
const QRect kFrame(367, 202, 8 + 500 + 8, 31 + 293 + 8);
constexpr int kTaskbar = 40;  // logical pixels: the taskbar scales with the screen

struct TPlacementRow {
  const char* name;
  QRect available;  // logical pixels
  QPoint expected;
};

// The available area of a screen of `width` x `height` device pixels at
// `percent` scaling, with the taskbar at the bottom.
QRect Available(int width, int height, int percent) {
  return {0, 0, width * 100 / percent, height * 100 / percent - kTaskbar};
}

class PlacementTest : public ::testing::TestWithParam<TPlacementRow> {};

TEST_P(PlacementTest, TheFrameEndsUpInsideByTheLeastMove) {
  const TPlacementRow& row = GetParam();
  const QPoint place = FramePositionOnScreen(kFrame, row.available);
  EXPECT_EQ(place, row.expected);
  const QRect moved(place, kFrame.size());
  if (kFrame.width() <= row.available.width() && kFrame.height() <= row.available.height()) {
    EXPECT_TRUE(row.available.contains(moved)) << "off the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlacementTest,
    ::testing::Values(
        TPlacementRow{"Small100Fits", Available(1366, 768, 100), {367, 202}},
        TPlacementRow{
            "Small150UpByTheBottomsOverhang", Available(1366, 768, 150), {367, 472 - 332}},
        TPlacementRow{"Small200LeftAndUp", Available(1366, 768, 200), {683 - 516, 344 - 332}},
        TPlacementRow{"Square100Fits", Available(1280, 1024, 100), {367, 202}},
        TPlacementRow{"Square150LeftOnly", Available(1280, 1024, 150), {853 - 516, 202}},
        TPlacementRow{"Square200LeftAndUp", Available(1280, 1024, 200), {640 - 516, 472 - 332}},
        TPlacementRow{"Tiny200SmallerThanTheFrameTopLeft", Available(800, 600, 200), {0, 0}},
        TPlacementRow{
            "TaskbarAtTheLeftKeptRightOfIt", QRect(40, 0, 643, 384), {40 + 643 - 516, 384 - 332}},
        TPlacementRow{
            "OnlyTheBottomBorderOffTheFrameCounts", QRect(0, 0, 1366, 530), {367, 530 - 332}},
        TPlacementRow{"SecondScreenRightOfTheFirstOntoIt", QRect(1366, 0, 1280, 984), {1366, 202}}),
    TRowName());

// The window itself: one that would open partly off the screen is moved
// inside when it is shown, its frame and not only its client area.
TEST(PlacementWindowTest, AWindowThatWouldHangOffTheScreenIsMovedInsideWhenShown) {
  TModalGuard guard;
  TForm1 form(std::make_unique<TFakePlatform>());
  const QRect available = form.screen()->availableGeometry();
  form.move(available.right() - 100, available.bottom() - 100);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect frame = form.frameGeometry();
  EXPECT_TRUE(available.contains(frame));
  EXPECT_EQ(frame.bottomRight(), available.bottomRight());  // the least move
}

}  // namespace
