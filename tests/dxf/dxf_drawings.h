#pragma once

// The drawings tests/dxf/make_drawings.py writes with ezdxf, for the import's
// tests and the command line's: made once by the test run's fixture, or here
// when a test program runs on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "profile/chain.h"

namespace dxf_test {

inline const std::string& DrawingsFolder() {
  static const std::string folder = [] {
    const std::string f = BENTCALC_DXF_DRAWINGS;
    if (!std::filesystem::exists(f + "/expected.txt")) {
      const std::string command = "/usr/bin/python3 '" + std::string(BENTCALC_DXF_SCRIPTS) +
                                  "/make_drawings.py' '" + f + "'";
      if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot run " << command;
    }
    return f;
  }();
  return folder;
}

// The path of a drawing: "jbend_plain.dxf".
inline std::string Drawing(const std::string& file) {
  return DrawingsFolder() + "/" + file;
}

// A figure the generator computed for a drawing: "girth", "length".
inline long double Expected(const std::string& name, const std::string& key) {
  std::ifstream in(DrawingsFolder() + "/expected.txt");
  std::string n, k;
  long double value = 0;
  while (in >> n >> k >> value) {
    if (n == name && k == key) return value;
  }
  ADD_FAILURE() << "no " << key << " of " << name << " in expected.txt";
  return NAN;
}

// The points of a drawing's curve as ezdxf evaluates it; empty when none.
inline std::vector<TExtPoint> CurvePoints(const std::string& name) {
  std::vector<TExtPoint> points;
  std::ifstream in(DrawingsFolder() + "/" + name + ".points");
  long double x = 0, y = 0;
  while (in >> x >> y) points.push_back({x, y});
  return points;
}

}  // namespace dxf_test
