// Which plies a pane is computed with when the build-up is left out.
#include "sheet/build_up.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/named_rows.h"

namespace {

// One case: the build-up given, the pane thickness given, and the plies that BuildUpOrOnePly must
// return for that pair.
struct TBuildUpRow {
  const char* name;
  std::vector<double> buildUp;
  double thickness;
  std::vector<double> plies;
};

class BuildUp : public testing::TestWithParam<TBuildUpRow> {};

TEST_P(BuildUp, GivenPliesOrTheThicknessAsOnePly) {
  EXPECT_EQ(BuildUpOrOnePly(GetParam().buildUp, GetParam().thickness), GetParam().plies);
}

// A non-empty build-up wins and the thickness is ignored (10 beside 6+1.52+6). An empty one gives
// the thickness as a single ply when it is above 0, and no plies at 0 or below.
INSTANTIATE_TEST_SUITE_P(Sheet, BuildUp,
                         testing::Values(TBuildUpRow{"BuildUpWins", {6, 1.52, 6}, 10, {6, 1.52, 6}},
                                         TBuildUpRow{"ThicknessIsOnePly", {}, 12, {12}},
                                         TBuildUpRow{"NoThickness", {}, 0, {}},
                                         TBuildUpRow{"NegativeThicknessIsNone", {}, -4, {}}),
                         TRowName());

}  // namespace
