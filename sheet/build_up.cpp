/*
 * Returns the given plies, else the thickness as one ply, else none.
 */
#include "sheet/build_up.h"

std::vector<double> BuildUpOrOnePly(const std::vector<double>& buildUp, double thickness) {
  if (!buildUp.empty()) return buildUp;
  if (thickness > 0) return {thickness};
  return {};
}
