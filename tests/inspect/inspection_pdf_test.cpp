// The inspection sheet's pieces: the plot's magnification and the QR code's
// modules; the whole sheet is read back by tests/cli/check_report_qr.py.
#include "inspect/pdf/inspection_pdf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/named_rows.h"

namespace {

struct TMagnificationRow {
  const char* name;
  double maxDeviation, scale, limit;
  int magnification;
};

class Magnification : public testing::TestWithParam<TMagnificationRow> {};

TEST_P(Magnification, IsTheLargestStepWithinTheLimit) {
  const TMagnificationRow& row = GetParam();
  EXPECT_EQ(DeviationMagnification(row.maxDeviation, row.scale, row.limit), row.magnification);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Magnification,
    testing::Values(
        // 1 mm at 0.15 paper mm per mm, 10 mm of paper: 66.7 allowed, 50 taken.
        TMagnificationRow{"OneMillimetre", 1, 0.15, 10, 50},
        TMagnificationRow{"ExactlyOnAStep", 1, 0.1, 10, 100},
        TMagnificationRow{"LargeDeviationIsNotShrunk", 200, 0.15, 10, 1},
        TMagnificationRow{"TinyDeviationCapped", 1e-9, 0.15, 10, 10000},
        TMagnificationRow{"NoDeviation", 0, 0.15, 10, 1},
        TMagnificationRow{"NotANumber", std::nan(""), 0.15, 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QrModules, AreASquareWithFinderPatterns) {
  const auto modules = QrModules("bentcalc inspection\nid: W1\nverdict: pass\n");
  ASSERT_GE(modules.size(), 21u);
  EXPECT_EQ((modules.size() - 17) % 4, 0u);  // a QR version's width: 17 + 4 v
  for (const auto& row : modules) EXPECT_EQ(row.size(), modules.size());
  // The finder pattern's dark ring and centre in the top left corner.
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(modules[0][i]);
    EXPECT_TRUE(modules[6][i]);
    EXPECT_TRUE(modules[i][0]);
  }
  EXPECT_FALSE(modules[1][1]);
  EXPECT_TRUE(modules[3][3]);
}

TEST(QrModules, OfTooMuchTextAreNone) {
  EXPECT_TRUE(QrModules(std::string(4000, 'x')).empty());
}

// A sheet whose QR code cannot be made is no sheet: never one without it.
TEST(InspectionSheet, WithoutItsQrCodeIsRefused) {
  TInspectionRecord record;
  record.id = std::string(3000, 'W');
  EXPECT_THAT([&] { InspectionPdf(record); },
              testing::ThrowsMessage<Exception>(
                  "the inspection sheet's QR code cannot hold its 3056 bytes"));
}

TEST(InspectionSheet, QrTextWritesAControlCharacterEscaped) {
  TInspectionRecord record;
  record.id = "A\nverdict: fail";
  record.result.verdict = TVerdict::Pass;
  EXPECT_EQ(InspectionQrText(record),
            "bentcalc inspection\nid: A\\x0Averdict: fail\nverdict: pass\nmax deviation: -\n");
}

}  // namespace
