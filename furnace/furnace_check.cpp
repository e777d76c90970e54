/*
 * Checks a pane against a furnace's limits, one result per rule the furnace sets, and words each
 * result for display. Either sheet kind is first copied into a TShape; Bodies then splits it into
 * what the furnace bends: the given face alone without a build-up, the whole build-up, or each
 * glass ply with its depths. TChecker measures every body and every arc of the profile and keeps
 * the worst figure, its ply and its thickness. Arc radii are moved from the given face to any
 * other face by the difference of their depths. FurnaceResultText turns a result into one line in
 * the caller's units.
 */
#include "furnace/furnace_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "profile/chain.h"

namespace {

using TExt = long double;

// A figure computed back from the one typed (degrees through radians, a face
// through the build-up's offsets) may miss its limit by a rounding: at the
// limit passes.
constexpr double kSlack = 1e-9;

// Slack scales with the limit: at 450 mm it is 4.5e-7 mm, so 450.0000004 still passes.
bool AtMost(double value, double limit) {
  return value <= limit + kSlack * std::abs(limit);
}

bool AtLeast(double value, double limit) {
  return value >= limit - kSlack * std::abs(limit);
}

// What the furnace bends: a glass ply alone, or the build-up as one; its
// faces' depths above the concave face.
struct TBody {
  double thickness = 0;
  TExt inner = 0, outer = 0;  // depths of its two faces, concave side first
  double cut = 0;             // its flat length on the bed
  std::optional<int> ply;
};

// The figures of either sheet the check reads.
struct TShape {
  TProfile profile;  // the given face's, legs included
  TFace face = TFace::Convex;
  double thickness = 0;
  std::vector<TPly> plies;
  std::array<double, 3> girths{};
  double depth = 0;
  std::optional<double> paneHeight;
  std::optional<double> arcDegrees;  // the simple arch's angle as the sheet has it
};

std::vector<TBody> Bodies(const TShape& shape, TBendAs bendAs) {
  if (shape.plies.empty()) {
    // Without a build-up there is one body of thickness 0 at depth 0, cut to the given face's
    // girth.
    return {{0, 0, 0, shape.girths[static_cast<std::size_t>(shape.face)], std::nullopt}};
  }
  if (bendAs == TBendAs::Whole) {
    // As one body, the build-up spans depth 0 to its full thickness and is cut to the mid face's
    // girth.
    return {{shape.thickness, 0, shape.thickness,
             shape.girths[static_cast<std::size_t>(TFace::Mid)], std::nullopt}};
  }
  std::vector<TBody> bodies;
  // (n+1)/2 gives 1 for one ply, so that ply gets no number; three plies give 2, so each glass
  // body gets its 1-based ply index.
  const std::size_t glassPlies = (shape.plies.size() + 1) / 2;
  TExt before = 0;
  for (std::size_t k = 0; k < shape.plies.size(); ++k) {
    const TPly& ply = shape.plies[k];
    if (ply.kind == TPlyKind::Glass) {
      // A ply's inner depth is the sum of the thicknesses of all plies before it, glass or not.
      TBody body{ply.thickness, before, before + ply.thickness, ply.cut, std::nullopt};
      if (glassPlies > 1) body.ply = static_cast<int>(k + 1);
      bodies.push_back(body);
    }
    before += ply.thickness;
  }
  return bodies;
}

class TChecker {
 public:
  TChecker(const TFurnace& furnace, const TShape& shape)
      : furnace_(furnace),
        shape_(shape),
        bodies_(Bodies(shape, furnace.bendAs)),
        given_(GivenDepth(shape.face, shape.thickness)) {}

  TFurnaceCheck Run() {
    TFurnaceCheck check;
    check.name = furnace_.name;
    // Results follow the rules' enum order, and rules the furnace does not set are left out.
    for (std::size_t i = 0; i < kFurnaceRuleCount; ++i) {
      const TFurnaceRule rule = static_cast<TFurnaceRule>(i);
      if (furnace_.Sets(rule)) check.results.push_back(Check(rule));
    }
    return check;
  }

 private:
  TFurnaceResult Start(TFurnaceRule rule) const {
    TFurnaceResult result;
    result.rule = rule;
    result.process = furnace_.process;
    result.limit = furnace_.Limit(rule);
    return result;
  }

  static TFurnaceResult Missing(TFurnaceResult result, TFurnaceMissing missing) {
    result.missing = missing;
    result.pass = false;
    return result;
  }

  // A figure against the rule's one limit, a minimum or a maximum.
  static TFurnaceResult Measured(TFurnaceResult result, double value, bool minimum) {
    result.value = value;
    // Dereferences the limit, so this is only reached for rules the furnace sets.
    result.pass = minimum ? AtLeast(value, *result.limit) : AtMost(value, *result.limit);
    return result;
  }

  bool HasBuildUp() const { return !shape_.plies.empty(); }

  // A face's radius of an arc: its signed radius grows by the face's offset
  // towards the convex side.
  TExt FaceRadius(const TSegment& arc, TExt depth) const {
    // Example: with the given face at depth 10 and a signed radius of 500, the concave face (depth
    // 0) gets |500 + 0 − 10| = 490.
    return std::abs(arc.radius + (depth - given_));
  }

  TFurnaceResult Check(TFurnaceRule rule) const {
    TFurnaceResult result = Start(rule);
    using R = TFurnaceRule;
    switch (rule) {
      case R::MinThickness:
      case R::MaxThickness: {
        if (!HasBuildUp()) return Missing(result, TFurnaceMissing::NoBuildUp);
        const bool minimum = rule == R::MinThickness;
        // With the comparison flipped, min_element returns the thickest body for MaxThickness;
        // among equal bodies it returns the first.
        const TBody& body =
            *std::min_element(bodies_.begin(), bodies_.end(), [&](const TBody& a, const TBody& b) {
              return minimum ? a.thickness < b.thickness : a.thickness > b.thickness;
            });
        result.ply = body.ply;
        return Measured(result, body.thickness, minimum);
      }
      case R::MinRadius:
        return MinRadius(result);
      case R::MaxRadius: {
        std::optional<TExt> largest;
        for (const TSegment& s : shape_.profile.segments) {
          if (s.kind != TSegmentKind::Arc) continue;
          for (const TBody& body : bodies_) {
            // Every face of every body is tried, and ties keep the first one found.
            const TExt outer = std::max(FaceRadius(s, body.inner), FaceRadius(s, body.outer));
            if (!largest || outer > *largest) {
              largest = outer;
              result.ply = body.ply;
              // A thickness is reported only when a build-up exists; otherwise the single body's 0
              // would mean nothing.
              if (HasBuildUp()) result.thickness = body.thickness;
            }
          }
        }
        // A pane without an arc is not bent at all: nothing to hold.
        if (!largest) return result.pass = true, result;
        return Measured(result, static_cast<double>(*largest), false);
      }
      case R::MinGirth:
      case R::MaxGirth: {
        const bool minimum = rule == R::MinGirth;
        // Without a build-up, the cut is the given face's girth; when bent whole, it is the mid
        // face's girth.
        const TBody& body =
            *std::min_element(bodies_.begin(), bodies_.end(), [&](const TBody& a, const TBody& b) {
              return minimum ? a.cut < b.cut : a.cut > b.cut;
            });
        result.ply = body.ply;
        return Measured(result, body.cut, minimum);
      }
      case R::MinHeight:
      case R::MaxHeight:
        if (!shape_.paneHeight) return Missing(result, TFurnaceMissing::NoPaneHeight);
        return Measured(result, *shape_.paneHeight, rule == R::MinHeight);
      case R::MaxDepth:
        return Measured(result, shape_.depth, false);
      case R::MaxAngle: {
        double largest = 0;
        for (const TSegment& s : shape_.profile.segments) {
          if (s.kind == TSegmentKind::Arc) {
            largest =
                std::max(largest, static_cast<double>(s.radians * 180 / std::numbers::pi_v<TExt>));
          }
        }
        // A pane sheet's own degrees replace the figure converted back from radians.
        if (shape_.arcDegrees) largest = *shape_.arcDegrees;
        return Measured(result, largest, false);
      }
      case R::MaxArchHeight: {
        TExt largest = 0;
        for (const TSegment& s : shape_.profile.segments) {
          if (s.kind != TSegmentKind::Arc) continue;
          // Uses the whole sheet's two faces, not each body. Example: r = 1000 and 90° give
          // 1000·(1 − cos 45°) ≈ 292.9.
          const TExt outer = std::max(FaceRadius(s, 0), FaceRadius(s, shape_.thickness));
          largest = std::max(largest, outer * (1 - std::cos(s.radians / 2)));
        }
        return Measured(result, static_cast<double>(largest), false);
      }
      case R::MaxLeg: {
        TExt longest = 0;
        for (const TSegment& s : shape_.profile.segments) {
          if (s.kind == TSegmentKind::Line) longest = std::max(longest, s.length);
        }
        return Measured(result, static_cast<double>(longest), false);
      }
    }
    return result;
  }

  // The tightest inner face of any arc on any body against the least radius
  // at the body's thickness: the one furthest below its limit, or the first
  // whose thickness the table lacks.
  TFurnaceResult MinRadius(TFurnaceResult result) const {
    // Without a build-up, the body's thickness of 0 cannot be looked up in a thickness table.
    if (!HasBuildUp() && !furnace_.radiusTable.empty()) {
      return Missing(result, TFurnaceMissing::NoBuildUp);
    }
    std::optional<double> worstMargin;
    for (const TBody& body : bodies_) {
      const std::optional<double> limit = LeastRadius(furnace_, body.thickness);
      if (!limit) {
        result.limit.reset();
        result.thickness = body.thickness;
        result.ply = body.ply;
        // The range shown is the table's first and last rows.
        result.tableRange = std::pair{furnace_.radiusTable.front().thickness,
                                      furnace_.radiusTable.back().thickness};
        return Missing(result, TFurnaceMissing::NoTableRow);
      }
      for (const TSegment& s : shape_.profile.segments) {
        if (s.kind != TSegmentKind::Arc) continue;
        const double inner =
            static_cast<double>(std::min(FaceRadius(s, body.inner), FaceRadius(s, body.outer)));
        // The worst body is the one with the least margin, not the least radius: inner 480 against
        // 450 (margin 30) loses to 600 against 590 (margin 10).
        const double margin = inner - *limit;
        if (!worstMargin || margin < *worstMargin) {
          worstMargin = margin;
          result.value = inner;
          result.limit = limit;
          result.ply = body.ply;
          if (HasBuildUp()) result.thickness = body.thickness;
        }
      }
    }
    // No arc leaves the value unset, and a pane that is not bent passes.
    if (!result.value) {
      result.pass = true;
      return result;
    }
    result.pass = AtLeast(*result.value, *result.limit);
    return result;
  }

  const TFurnace& furnace_;
  const TShape& shape_;
  std::vector<TBody> bodies_;
  TExt given_;  // the given face's depth above the concave face
};

// A figure with the decimals asked for, trailing zeros dropped: "450", "2.5".
std::string Trimmed(double value, int decimals) {
  char digits[64];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
  std::string text(digits, end);
  // Zeros are trimmed only after a decimal point, so a figure with no decimals such as "450" keeps
  // its zero.
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
  }
  // Rounding can print "-0": −0.0001 at 3 decimals gives "-0.000", which trims to "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string Unit(TFurnaceRule rule, TUnits units) {
  // Degrees are written with no space before the sign; lengths get a space and the unit's name.
  if (rule == TFurnaceRule::MaxAngle) return "°";
  return " " + std::string(UnitsName(units));
}

double InUnits(TFurnaceRule rule, double value, TUnits units) {
  // Angles are never converted; every other figure is held in mm.
  return rule == TFurnaceRule::MaxAngle ? value : FromMm(value, units);
}

}  // namespace

bool TFurnaceCheck::Pass() const {
  // A check with no results passes.
  return std::all_of(results.begin(), results.end(),
                     [](const TFurnaceResult& r) { return r.pass; });
}

std::vector<TFurnaceResult> TFurnaceCheck::Failures() const {
  std::vector<TFurnaceResult> failures;
  for (const TFurnaceResult& r : results) {
    if (!r.pass) failures.push_back(r);
  }
  return failures;
}

TFurnaceCheck CheckFurnace(const TFurnace& furnace, const TPaneSheet& sheet) {
  TShape shape;
  shape.face = sheet.face;
  // The profile is rebuilt on the given face from the sheet's radius, angle and legs; degrees are
  // kept for MaxAngle.
  shape.profile = ArchProfile(sheet.Face(sheet.face).radius, sheet.radians, sheet.legs);
  shape.thickness = sheet.thickness;
  shape.plies = sheet.plies;
  for (std::size_t f = 0; f < 3; ++f) shape.girths[f] = sheet.faces[f].girth;
  shape.depth = sheet.depth;
  shape.paneHeight = sheet.paneHeight;
  shape.arcDegrees = sheet.degrees;
  return TChecker(furnace, shape).Run();
}

TFurnaceCheck CheckFurnace(const TFurnace& furnace, const TProfileSheet& sheet) {
  TShape shape;
  shape.face = sheet.face;
  // A profile sheet has no degrees, so MaxAngle is worked out from the arcs' radians.
  shape.profile = sheet.profile;
  shape.thickness = sheet.thickness;
  shape.plies = sheet.plies;
  shape.girths = sheet.girths;
  shape.depth = sheet.depth;
  shape.paneHeight = sheet.paneHeight;
  return TChecker(furnace, shape).Run();
}

std::string FurnaceFigureText(TFurnaceRule rule, double value, TUnits units) {
  return Trimmed(InUnits(rule, value, units), 3) + Unit(rule, units);
}

std::string FurnaceResultText(const TFurnaceResult& result, TUnits units) {
  const TFurnaceRule rule = result.rule;
  std::string text = std::string(FurnaceRuleName(rule)) + ": ";
  const std::string process(FurnaceProcessName(result.process));
  const std::string ply = result.ply ? " (ply " + std::to_string(*result.ply) + ")" : "";
  switch (result.missing) {
    case TFurnaceMissing::NoBuildUp:
      return text + "no build-up given";
    case TFurnaceMissing::NoPaneHeight:
      return text + "no pane height given";
    case TFurnaceMissing::NoTableRow:
      // Only the range's upper end carries the unit, as in "6 to 19 mm".
      return text + "no least radius for " + FurnaceFigureText(rule, *result.thickness, units) +
             " " + process + " in the table (" +
             Trimmed(FromMm(result.tableRange->first, units), 3) + " to " +
             FurnaceFigureText(rule, result.tableRange->second, units) + ")" + ply;
    case TFurnaceMissing::None:
      break;
  }
  if (!result.value) return text + "no arc";
  // As many decimals as tell a failing figure from its limit.
  const double value = InUnits(rule, *result.value, units);
  const double limit = InUnits(rule, *result.limit, units);
  int decimals = 3;
  // Only a failing figure gets more decimals, at most 9: 450.0004 against 450 shows "450" at 3
  // decimals and "450.0004" at 4.
  while (!result.pass && decimals < 9 && Trimmed(value, decimals) == Trimmed(limit, decimals)) {
    ++decimals;
  }
  const bool minimum = rule == TFurnaceRule::MinThickness || rule == TFurnaceRule::MinRadius ||
                       rule == TFurnaceRule::MinGirth || rule == TFurnaceRule::MinHeight;
  // A passing figure reads "not below" or "not above" its limit; a failing one reads "below" or
  // "above".
  text += Trimmed(value, decimals) + Unit(rule, units) +
          (result.pass ? (minimum ? " not below " : " not above ")
                       : (minimum ? " below " : " above ")) +
          Trimmed(limit, decimals) + Unit(rule, units);
  if (rule == TFurnaceRule::MinThickness || rule == TFurnaceRule::MaxThickness) {
    text += " for " + process;
  } else if ((rule == TFurnaceRule::MinRadius || rule == TFurnaceRule::MaxRadius) &&
             result.thickness) {
    // The thickness is added for a radius only when a build-up gave one.
    text += " for " + FurnaceFigureText(rule, *result.thickness, units) + " " + process;
  }
  return text + ply;
}
