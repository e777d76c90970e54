#include "dxf/dxf_chains.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "profile/ext_point.h"

namespace {

using TExt = long double;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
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

}  // namespace

std::vector<TDxfChain> JoinPieces(const std::vector<TPiece>& pieces) {
  const std::size_t n = pieces.size();
  // Endpoint 2p is piece p's start, 2p + 1 its end.
  std::vector<TExtPoint> ends(2 * n);
  std::vector<TExt> lengths(n);
  std::vector<std::size_t> layerOf(n);
  std::map<std::string, std::size_t> layers;
  for (std::size_t p = 0; p < n; ++p) {
    ends[2 * p] = ElementStart(pieces[p].elements.front());
    ends[2 * p + 1] = ElementEnd(pieces[p].elements.back());
    for (const TElement& e : pieces[p].elements) lengths[p] += ElementLength(e);
    layerOf[p] = layers.emplace(Upper(pieces[p].layer), layers.size()).first->second;
  }

  // Ends within the tolerance of one another are one joint: every end falls
  // in a cell of a grid the tolerance wide, and is compared with the ends of
  // its own cell and the eight round it, found in the ends sorted by cell.
  auto cell = [](TExt v) { return static_cast<std::int64_t>(std::floor(v / kJoinTolerance)); };
  using TCell = std::tuple<std::size_t, std::int64_t, std::int64_t>;
  std::vector<std::pair<TCell, std::size_t>> byCell(2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    byCell[i] = {{layerOf[i / 2], cell(ends[i].x), cell(ends[i].y)}, i};
  }
  std::sort(byCell.begin(), byCell.end());
  TUnionFind joints(2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    const auto [layer, cx, cy] = TCell{layerOf[i / 2], cell(ends[i].x), cell(ends[i].y)};
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const TCell key{layer, cx + dx, cy + dy};
        auto at = std::lower_bound(byCell.begin(), byCell.end(), std::pair{key, std::size_t{0}});
        for (; at != byCell.end() && at->first == key; ++at) {
          const std::size_t j = at->second;
          if (j < i && Norm(ends[i] - ends[j]) <= kJoinTolerance) {
            joints.Join(i, j);
          }
        }
      }
    }
  }
  // The one other end at a joint of two.
  std::vector<std::size_t> count(2 * n, 0), firstAt(2 * n, 2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    const std::size_t root = joints.Find(i);
    if (count[root]++ == 0) firstAt[root] = i;
  }
  std::vector<std::optional<std::size_t>> partner(2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    const std::size_t root = joints.Find(i);
    if (count[root] == 2 && firstAt[root] != i) {
      partner[i] = firstAt[root];
      partner[firstAt[root]] = i;
    }
  }

  std::vector<bool> used(n, false);
  std::vector<TDxfChain> chains;
  // Walks from piece p entered at its end `entry` until the chain ends or
  // comes back to its first piece.
  auto walk = [&](std::size_t p, bool reversed) {
    TDxfChain chain;
    chain.layer = pieces[p].layer;
    chain.start = ends[reversed ? 2 * p + 1 : 2 * p];
    const std::size_t first = p;
    while (true) {
      used[p] = true;
      chain.pieces.push_back({p, reversed});
      chain.length += lengths[p];
      const std::size_t exit = reversed ? 2 * p : 2 * p + 1;
      chain.end = ends[exit];
      if (!partner[exit]) break;
      const std::size_t next = *partner[exit];
      if (next / 2 == first && chain.pieces.size() >= 1 &&
          next == (chain.pieces.front().reversed ? 2 * first + 1 : 2 * first)) {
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
    if (used[p]) continue;
    if (!partner[2 * p]) {
      walk(p, false);
    } else if (!partner[2 * p + 1]) {
      walk(p, true);
    }
  }
  // What is left goes round in circles.
  for (std::size_t p = 0; p < n; ++p) {
    if (!used[p]) walk(p, false);
  }

  // Every chain starts at a piece of its own: longest first, then by that piece.
  std::sort(chains.begin(), chains.end(), [](const TDxfChain& a, const TDxfChain& b) {
    return std::tie(b.length, a.pieces.front().piece) < std::tie(a.length, b.pieces.front().piece);
  });
  return chains;
}
