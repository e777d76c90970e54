#include "dxf/dxf_chains.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "common/text_util.h"
#include "profile/ext_point.h"

namespace {

using TExt = long double;

std::string Upper(std::string_view text) {
  return AsciiUpper(text);
}

struct TUnionFind {
  explicit TUnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t Find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(std::size_t a, std::size_t b) { parent[Find(a)] = Find(b); }
  std::vector<std::size_t> parent;
};

// The grid's cells are narrower than the tolerance by half, so that the ends
// in one cell are all within the tolerance of one another (one joint at
// once), and an end's partners lie within two cells of its own.
constexpr TExt kCell = kJoinTolerance / 1.5L;
constexpr std::int64_t kReach = 2;

struct TCellKey {
  std::size_t layer = 0;
  std::int64_t x = 0, y = 0;
  auto operator<=>(const TCellKey&) const = default;
};

std::int64_t CellOf(TExt v) {
  return static_cast<std::int64_t>(std::floor(v / kCell));
}

// The ends that are one joint: those the mask keeps, within kJoinTolerance
// of one another, directly or through others. The ends of one cell are
// joined at once, and of two cells by their distinct points only until one
// pair meets: many ends at one point cost no more than one each.
TUnionFind Joints(const std::vector<TExtPoint>& ends, const std::vector<std::size_t>& layerOfEnd,
                  const std::vector<bool>& keep) {
  const std::size_t n = ends.size();
  TUnionFind joints(n);
  std::vector<std::size_t> order;
  std::vector<TCellKey> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    order.push_back(i);
    keys[i] = TCellKey{layerOfEnd[i], CellOf(ends[i].x), CellOf(ends[i].y)};
  }
  auto key = [&](std::size_t i) -> const TCellKey& { return keys[i]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return std::tie(ends[a].x, ends[a].y, a) < std::tie(ends[b].x, ends[b].y, b);
  });
  // Each cell's distinct points, in order.
  struct TCellRun {
    TCellKey key;
    std::size_t first = 0;         // an end of the cell
    std::size_t from = 0, to = 0;  // its distinct points in `points`
  };
  std::vector<TCellRun> cells;
  std::vector<std::size_t> points;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    const TCellKey& here = key(i);
    if (cells.empty() || cells.back().key != here) {
      cells.push_back({here, i, points.size(), points.size()});
    } else {
      joints.Join(i, cells.back().first);
      const TExtPoint last = ends[points.back()];
      if (last.x == ends[i].x && last.y == ends[i].y) continue;
    }
    points.push_back(i);
    cells.back().to = points.size();
  }
  auto meet = [&](const TCellRun& a, const TCellRun& b) {
    for (std::size_t i = a.from; i < a.to; ++i) {
      for (std::size_t j = b.from; j < b.to; ++j) {
        if (Norm(ends[points[i]] - ends[points[j]]) <= kJoinTolerance) return true;
      }
    }
    return false;
  };
  for (const TCellRun& cell : cells) {
    for (std::int64_t dx = -kReach; dx <= kReach; ++dx) {
      for (std::int64_t dy = -kReach; dy <= kReach; ++dy) {
        const TCellKey other{cell.key.layer, cell.key.x + dx, cell.key.y + dy};
        if (!(cell.key < other)) continue;  // each pair of cells once
        const auto at =
            std::lower_bound(cells.begin(), cells.end(), other,
                             [](const TCellRun& c, const TCellKey& k) { return c.key < k; });
        if (at == cells.end() || at->key != other) continue;
        if (joints.Find(cell.first) == joints.Find(at->first)) continue;
        if (meet(cell, *at)) joints.Join(cell.first, at->first);
      }
    }
  }
  return joints;
}

// A piece's elements with their lengths, for its points along it.
struct TMeasuredPiece {
  const TPiece* piece = nullptr;
  std::vector<TExt> lengths;
  TExt length = 0;

  // The point at a fraction of the piece, by its elements' lengths.
  TExtPoint At(TExt fraction) const {
    TExt left = fraction * length;
    const std::size_t last = lengths.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
      if (left <= lengths[k]) return ElementPointAt(piece->elements[k], left / lengths[k]);
      left -= lengths[k];
    }
    return ElementPointAt(piece->elements[last], std::clamp<TExt>(left / lengths[last], 0, 1));
  }
};

constexpr int kSamples = 7;

// Seven points spread along a lie within the tolerance of b's as far along,
// from its start or, reversed, from its end.
bool Coincide(const TMeasuredPiece& a, const TMeasuredPiece& b, bool reversed) {
  for (int k = 1; k <= kSamples; ++k) {
    const TExt f = TExt(k) / (kSamples + 1);
    if (!(Norm(a.At(f) - b.At(reversed ? 1 - f : f)) <= kJoinTolerance)) return false;
  }
  return true;
}

}  // namespace

TDxfJoined JoinPieces(const std::vector<TPiece>& pieces) {
  const std::size_t n = pieces.size();
  // Endpoint 2p is piece p's start, 2p + 1 its end.
  std::vector<TExtPoint> ends(2 * n);
  std::vector<TMeasuredPiece> measured(n);
  std::vector<std::size_t> layerOf(2 * n);
  std::map<std::string, std::size_t> layers;
  for (std::size_t p = 0; p < n; ++p) {
    ends[2 * p] = ElementStart(pieces[p].elements.front());
    ends[2 * p + 1] = ElementEnd(pieces[p].elements.back());
    measured[p].piece = &pieces[p];
    for (const TElement& e : pieces[p].elements) {
      measured[p].lengths.push_back(ElementLength(e));
      measured[p].length += measured[p].lengths.back();
    }
    layerOf[2 * p] = layerOf[2 * p + 1] =
        layers.emplace(Upper(pieces[p].layer), layers.size()).first->second;
  }
  TDxfJoined joined;

  // Copies: pieces of one layer between the same two joints, of lengths
  // within the tolerance, lying on one another; the earliest is kept.
  std::vector<bool> kept(n, true);
  {
    TUnionFind all = Joints(ends, layerOf, std::vector<bool>(2 * n, true));
    using TPair = std::tuple<std::size_t, std::size_t, std::size_t>;
    std::map<TPair, std::multimap<TExt, std::size_t>> between;
    for (std::size_t p = 0; p < n; ++p) {
      const std::size_t a = all.Find(2 * p), b = all.Find(2 * p + 1);
      auto& candidates = between[TPair{layerOf[2 * p], std::min(a, b), std::max(a, b)}];
      const TExt length = measured[p].length;
      for (auto it = candidates.lower_bound(length - kJoinTolerance);
           it != candidates.end() && it->first <= length + kJoinTolerance; ++it) {
        const std::size_t q = it->second;
        const bool sameWay = all.Find(2 * q) == a && all.Find(2 * q + 1) == b;
        const bool otherWay = all.Find(2 * q) == b && all.Find(2 * q + 1) == a;
        if ((sameWay && Coincide(measured[p], measured[q], false)) ||
            (otherWay && Coincide(measured[p], measured[q], true))) {
          kept[p] = false;
          break;
        }
      }
      if (kept[p]) {
        candidates.emplace(length, p);
      } else {
        joined.duplicates.push_back(p);
      }
    }
  }

  // A piece whose ends meet is closed: its ends are no joint.
  std::vector<bool> closedPiece(n, false), joinable(2 * n, false);
  for (std::size_t p = 0; p < n; ++p) {
    closedPiece[p] = kept[p] && Norm(ends[2 * p] - ends[2 * p + 1]) <= kJoinTolerance;
    joinable[2 * p] = joinable[2 * p + 1] = kept[p] && !closedPiece[p];
  }
  TUnionFind joints = Joints(ends, layerOf, joinable);
  // The one other end at a joint of two; the joints of more reported.
  std::vector<std::size_t> count(2 * n, 0), firstAt(2 * n, 2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    if (!joinable[i]) continue;
    const std::size_t root = joints.Find(i);
    if (count[root]++ == 0) firstAt[root] = i;
  }
  std::vector<std::optional<std::size_t>> partner(2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    if (!joinable[i]) continue;
    const std::size_t root = joints.Find(i);
    if (firstAt[root] != i) continue;
    if (count[root] >= 3) {
      joined.joints.push_back({pieces[i / 2].layer, ends[i], count[root]});
    }
  }
  for (std::size_t i = 0; i < 2 * n; ++i) {
    if (!joinable[i]) continue;
    const std::size_t root = joints.Find(i);
    if (count[root] == 2 && firstAt[root] != i) {
      partner[i] = firstAt[root];
      partner[firstAt[root]] = i;
    }
  }

  std::vector<bool> used(n, false);
  std::vector<TDxfChain>& chains = joined.chains;
  // Walks from piece p, entered at its start (or its end when reversed),
  // until the chain ends or comes back to its first piece.
  auto walk = [&](std::size_t p, bool reversed) {
    TDxfChain chain;
    chain.layer = pieces[p].layer;
    const std::size_t entry = reversed ? 2 * p + 1 : 2 * p;
    chain.start = ends[entry];
    while (true) {
      used[p] = true;
      chain.pieces.push_back({p, reversed});
      chain.length += measured[p].length;
      const std::size_t exit = reversed ? 2 * p : 2 * p + 1;
      chain.end = ends[exit];
      if (closedPiece[p]) {
        chain.closed = true;
        break;
      }
      if (!partner[exit]) {
        // Both ends at one joint of more than two: it goes round.
        chain.closed = joints.Find(exit) == joints.Find(entry);
        break;
      }
      const std::size_t next = *partner[exit];
      if (next == entry) {
        chain.closed = true;
        break;
      }
      if (used[next / 2]) break;
      p = next / 2;
      reversed = next % 2 == 1;
    }
    chains.push_back(std::move(chain));
  };
  for (std::size_t p = 0; p < n; ++p) {
    if (used[p] || !kept[p]) continue;
    if (closedPiece[p] || !partner[2 * p]) {
      walk(p, false);
    } else if (!partner[2 * p + 1]) {
      walk(p, true);
    }
  }
  // What is left goes round in circles.
  for (std::size_t p = 0; p < n; ++p) {
    if (!used[p] && kept[p]) walk(p, false);
  }

  // Every chain starts at a piece of its own: longest first, then by that piece.
  std::sort(chains.begin(), chains.end(), [](const TDxfChain& a, const TDxfChain& b) {
    return std::tie(b.length, a.pieces.front().piece) < std::tie(a.length, b.pieces.front().piece);
  });
  return joined;
}
