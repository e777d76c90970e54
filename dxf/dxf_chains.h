#pragma once

// The drawing's pieces joined into chains: pieces on one layer whose ends meet
// within kJoinTolerance follow one another. A piece drawn again on itself
// (copied, or on an overlapping drawing of the layer) is read once. A piece
// whose ends meet is closed whatever else touches it, and its ends are no
// joint; where three or more ends meet, every chain through that point ends
// there and the joint is reported.

#include <cstddef>
#include <string>
#include <vector>

#include "dxf/dxf_pieces.h"

struct TChainPiece {
  std::size_t piece = 0;  // in the pieces given
  bool reversed = false;  // walked from its end to its start
};

struct TDxfChain {
  std::string layer;
  std::vector<TChainPiece> pieces;
  bool closed = false;  // its last piece meets its first
  long double length = 0;
  TExtPoint start, end;  // its first and last points as walked
};

// A point where three or more ends meet.
struct TDxfJoint {
  std::string layer;
  TExtPoint point;       // the end there earliest in the file
  std::size_t ends = 0;  // 3 or more
};

struct TDxfJoined {
  // Longest first (equal ones in the order of their first pieces).
  std::vector<TDxfChain> chains;
  // The pieces left out as copies of an earlier one, in file order.
  std::vector<std::size_t> duplicates;
  // In the order of their points' pieces.
  std::vector<TDxfJoint> joints;
};

// The chains of the pieces. Layers are one when their names differ in case
// only. An open chain is walked from the end of the piece earliest in the
// file. Two pieces are one when their ends meet and seven points spread along
// one lie within kJoinTolerance of the other's. The cost per end does not
// grow with the ends at one point.
TDxfJoined JoinPieces(const std::vector<TPiece>& pieces);
