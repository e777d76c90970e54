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

struct TCellKey {
  std::size_t layer = 0;
  std::int64_t x = 0, y = 0;
  auto operator<=>(const TCellKey&) const = default;
};

std::int64_t CellOf(TExt v) {
  return static_cast<std::int64_t>(std::floor(v / kCell));
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  return h ^ (h >> 31);
}

// The occupied cells in a hash table of open addressing: each cell once, in
// the order of its first end.
class TCellGrid {
 public:
  explicit TCellGrid(std::size_t ends) {
    std::size_t capacity = 16;
    while (capacity < 2 * ends) capacity *= 2;
    slots_.assign(capacity, kEmpty);
  }
  // The cell's number, made when it is new.
  std::uint32_t Insert(const TCellKey& key) {
    for (std::size_t at = Slot(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(keys_.size());
        keys_.push_back(key);
        return slots_[at];
      }
      if (keys_[slots_[at]] == key) return slots_[at];
    }
  }
  std::optional<std::uint32_t> Find(const TCellKey& key) const {
    for (std::size_t at = Slot(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) return std::nullopt;
      if (keys_[slots_[at]] == key) return slots_[at];
    }
  }
  const TCellKey& Key(std::uint32_t cell) const { return keys_[cell]; }
  std::size_t Cells() const { return keys_.size(); }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t Slot(const TCellKey& key) const {
    const std::uint64_t h = Mix(Mix(Mix(key.layer) ^ static_cast<std::uint64_t>(key.x)) ^
                                static_cast<std::uint64_t>(key.y));
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
  }
  std::vector<std::uint32_t> slots_;
  std::vector<TCellKey> keys_;
};

// The ends that are one joint: those the mask keeps, within kJoinTolerance
// of one another, directly or through others. The ends of one cell are
// joined at once, and of two cells by their distinct points only until one
// pair meets: many ends at one point cost no more than one each, and a cell
// looks only at the cells its points' tolerance reaches.
TUnionFind Joints(const std::vector<TExtPoint>& ends, const std::vector<std::size_t>& layerOfEnd,
                  const std::vector<bool>& keep) {
  const std::size_t n = ends.size();
  TUnionFind joints(n);
  TCellGrid grid(n);
  std::vector<std::uint32_t> cellOf(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) cellOf[i] = grid.Insert({layerOfEnd[i], CellOf(ends[i].x), CellOf(ends[i].y)});
  }
  // Each cell's ends, in order, then its distinct points.
  const std::size_t cells = grid.Cells();
  std::vector<std::size_t> from(cells + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) ++from[cellOf[i] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) from[c + 1] += from[c];
  std::vector<std::size_t> members(from[cells]);
  {
    std::vector<std::size_t> next(from.begin(), from.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (keep[i]) members[next[cellOf[i]]++] = i;
    }
  }
  std::vector<std::size_t> to(cells);
  for (std::size_t c = 0; c < cells; ++c) {
    const auto first = members.begin() + static_cast<std::ptrdiff_t>(from[c]);
    const auto last = members.begin() + static_cast<std::ptrdiff_t>(from[c + 1]);
    for (auto it = first + 1; it < last; ++it) joints.Join(*it, *first);
    if (last - first > 1) {
      std::sort(first, last, [&](std::size_t a, std::size_t b) {
        return std::tie(ends[a].x, ends[a].y, a) < std::tie(ends[b].x, ends[b].y, b);
      });
    }
    const auto unique = std::unique(first, last, [&](std::size_t a, std::size_t b) {
      return ends[a].x == ends[b].x && ends[a].y == ends[b].y;
    });
    to[c] = static_cast<std::size_t>(unique - members.begin());
  }
  auto meet = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = from[a]; i < to[a]; ++i) {
      for (std::size_t j = from[b]; j < to[b]; ++j) {
        if (Norm(ends[members[i]] - ends[members[j]]) <= kJoinTolerance) return true;
      }
    }
    return false;
  };
  for (std::uint32_t c = 0; c < cells; ++c) {
    const TCellKey key = grid.Key(c);
    TExt x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::size_t i = from[c]; i < to[c]; ++i) {
      const TExtPoint p = ends[members[i]];
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // Each pair of cells once: from the one of the lesser key.
    const std::int64_t xHigh = CellOf(x1 + kJoinTolerance);
    const std::int64_t yLow = CellOf(y0 - kJoinTolerance), yHigh = CellOf(y1 + kJoinTolerance);
    for (std::int64_t x = key.x; x <= std::max(key.x, xHigh); ++x) {
      for (std::int64_t y = yLow; y <= yHigh; ++y) {
        const TCellKey other{key.layer, x, y};
        if (!(key < other)) continue;
        const std::optional<std::uint32_t> at = grid.Find(other);
        if (!at) continue;
        if (joints.Find(members[from[c]]) == joints.Find(members[from[*at]])) continue;
        if (meet(c, *at)) joints.Join(members[from[c]], members[from[*at]]);
      }
    }
  }
  return joints;
}

// A piece's elements with their lengths, for its points along it.
struct TMeasuredPiece {
  explicit TMeasuredPiece(const TPiece& p) : piece(p) {
    if (p.elements.size() == 1) {
      lengths.push_back(p.length);
    } else {
      for (const TElement& e : p.elements) lengths.push_back(ElementLength(e));
    }
  }
  const TPiece& piece;
  std::vector<TExt> lengths;

  // The point at a fraction of the piece, by its elements' lengths.
  TExtPoint At(TExt fraction) const {
    TExt left = fraction * piece.length;
    const std::size_t last = lengths.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
      if (left <= lengths[k]) return ElementPointAt(piece.elements[k], left / lengths[k]);
      left -= lengths[k];
    }
    return ElementPointAt(piece.elements[last], std::clamp<TExt>(left / lengths[last], 0, 1));
  }
};

constexpr int kSamples = 7;

// Seven points spread along a lie within the tolerance of b's as far along,
// from its start or, reversed, from its end.
bool Coincide(const TPiece& pa, const TPiece& pb, bool reversed) {
  const TMeasuredPiece a(pa), b(pb);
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
  std::vector<std::size_t> layerOf(2 * n);
  std::map<std::string, std::size_t> layers;
  for (std::size_t p = 0; p < n; ++p) {
    ends[2 * p] = ElementStart(pieces[p].elements.front());
    ends[2 * p + 1] = ElementEnd(pieces[p].elements.back());
    // Pieces of one layer mostly follow one another.
    if (p > 0 && pieces[p].layer == pieces[p - 1].layer) {
      layerOf[2 * p] = layerOf[2 * p + 1] = layerOf[2 * p - 1];
      continue;
    }
    layerOf[2 * p] = layerOf[2 * p + 1] =
        layers.emplace(Upper(pieces[p].layer), layers.size()).first->second;
  }
  TDxfJoined joined;

  // Copies: pieces of one layer between the same two joints, of lengths
  // within the tolerance, lying on one another; the earliest is kept. The
  // pieces are grouped by their layer and joints, and only a group of more
  // than one is looked into.
  std::vector<bool> kept(n, true);
  {
    TUnionFind all = Joints(ends, layerOf, std::vector<bool>(2 * n, true));
    using TPair = std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>;
    std::vector<TPair> groups(n);
    for (std::size_t p = 0; p < n; ++p) {
      const std::size_t a = all.Find(2 * p), b = all.Find(2 * p + 1);
      groups[p] = {layerOf[2 * p], std::min(a, b), std::max(a, b), p};
    }
    std::sort(groups.begin(), groups.end());
    for (std::size_t g = 0; g < n;) {
      std::size_t h = g + 1;
      while (h < n && std::get<0>(groups[h]) == std::get<0>(groups[g]) &&
             std::get<1>(groups[h]) == std::get<1>(groups[g]) &&
             std::get<2>(groups[h]) == std::get<2>(groups[g])) {
        ++h;
      }
      std::multimap<TExt, std::size_t> candidates;
      for (std::size_t k = g; h - g > 1 && k < h; ++k) {
        const std::size_t p = std::get<3>(groups[k]);
        const std::size_t a = all.Find(2 * p), b = all.Find(2 * p + 1);
        const TExt length = pieces[p].length;
        for (auto it = candidates.lower_bound(length - kJoinTolerance);
             it != candidates.end() && it->first <= length + kJoinTolerance; ++it) {
          const std::size_t q = it->second;
          const bool sameWay = all.Find(2 * q) == a && all.Find(2 * q + 1) == b;
          const bool otherWay = all.Find(2 * q) == b && all.Find(2 * q + 1) == a;
          if ((sameWay && Coincide(pieces[p], pieces[q], false)) ||
              (otherWay && Coincide(pieces[p], pieces[q], true))) {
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
      g = h;
    }
    std::sort(joined.duplicates.begin(), joined.duplicates.end());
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
      chain.length += pieces[p].length;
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
