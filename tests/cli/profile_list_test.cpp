// A cutting list's profile column (截面): each row's sheet of its profile, and
// its errors in the row's message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/cutting_list.h"

namespace {

// The CSV is read from memory under the name "list.csv" and the status is stored through the
// pointer. The error stream must stay empty because a row's faults go into its own message cell.
std::string RunList(const std::string& csv, int* status) {
  std::istringstream in(csv);
  std::ostringstream out, err;
  *status = RunCuttingList(in, "list.csv", out, err, false);
  EXPECT_EQ(err.str(), "");
  return out.str();
}

// Profile rows fill only the per-ply cut column (各层下料量) and leave the pair's columns empty, while
// A1 with radius and degrees fills them all. Rows in error still leave the status at 0. Their
// message names the column, and B3's message is quoted because it holds commas.
TEST(CuttingListProfile, RowsOfProfilesBesideRowsOfPairs) {
  int status = -1;
  const std::string out = RunList(
      "mark,截面,glass,radius,degrees,thickness\n"
      "S1,A1000/30 A-1000/30,6+1.52+6,,,\n"
      "J1,L300 A600/90,,,,10\n"
      "A1,,6,700,90,\n"
      "B1,A0/90,,,,\n"
      "B2,A700/90,,700,,\n"
      "B3,L20 A10/90,6+1.52+6,,,\n",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "\xEF\xBB\xBFmark,截面,glass,radius,degrees,thickness,弧长,弦长,拱高,圆心角弧度,下料量,"
            "各层下料量,单片重量,总重量,status,message\n"
            // The S-curve's plies all have the same girth.
            "S1,A1000/30 A-1000/30,6+1.52+6,,,,,,,,,1047.198;1047.198;1047.198,,,solved,\n"
            // The thickness column is the one ply: 300 + 595 pi / 2.
            "J1,L300 A600/90,,,,10,,,,,,1234.624,,,solved,\n"
            "A1,,6,700.000,90.000,,1099.557,989.949,205.025,1.5708,0.000,1094.845,,,solved,\n"
            "B1,A0/90,,,,,,,,,,,,,error,column '截面': 'A0/90' (segment 1) has a radius of 0\n"
            "B2,A700/90,,700,,,,,,,,,,,error,column '截面': 'A700/90' cannot go with column "
            "'radius'\n"
            "B3,L20 A10/90,6+1.52+6,,,,,,,,,,,,error,\"build-up too thick for the profile: "
            "segment 2 'A10/90' has R = 10.000 mm (convex face), T = 13.520 mm: a face would "
            "pass through its centre\"\n");
}

// A header named "profile" is enough to make the file a list; the row's text is echoed as the
// first cell.
TEST(CuttingListProfile, AProfileColumnAloneIsAList) {
  int status = -1;
  const std::string out = RunList("profile\nL50 A700/90 L50\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\nL50 A700/90 L50,"), std::string::npos) << out;
  EXPECT_NE(out.find(",solved,\n"), std::string::npos) << out;
}

}  // namespace
