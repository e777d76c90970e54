#pragma once

// The drawing's pieces joined into chains: pieces on one layer whose ends meet
// within kJoinTolerance follow one another. Where three or more ends meet,
// every chain through that point ends there.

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

// The chains of the pieces, longest first (equal ones in the order of their
// first pieces). Layers are one when their names differ in case only. An open
// chain is walked from the end of the piece earliest in the file.
std::vector<TDxfChain> JoinPieces(const std::vector<TPiece>& pieces);
