#include "arc_values.h"

#include <initializer_list>

int CountGiven(const TArcValues& v) {
  int given = 0;
  for (double q : {v.hc, v.xc, v.bj, v.gg, v.jd, v.hd}) given += (q != 0.0);
  return given;
}
