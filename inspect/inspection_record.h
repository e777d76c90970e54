#pragma once

// One pane's inspection as the reports write it: who and what, the design,
// the measurement, the result. Lengths in mm.

#include <optional>
#include <string>
#include <vector>

#include "inspect/inspection.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

enum class TMeasurementKind {
  Heights,  // heights above the design face's chord at its stations
  Points,   // points of the face in any plane frame
  Tape      // single figures only
};

// A station of the design's ordinate table and what was measured there.
struct TStationRow {
  double fromMid = 0;               // from the chord's midpoint, negative to the left
  double designY = 0;               // the design face above its chord
  std::optional<double> measuredY;  // unset: not measured
  std::optional<double> deviation;  // the point's normal distance, when measured
};

struct TInspectionRecord {
  std::string id;              // the pane's mark
  std::string order;           // the order it belongs to
  std::string inspector;       // who measured it
  std::string date;            // as printed, "2026-12-17"
  std::string program;         // name and version
  TFace face = TFace::Convex;  // the measured face
  std::vector<TPly> plies;     // the build-up, from the concave side; none without one
  double thickness = 0;
  std::optional<TEllipseFigures> ellipse;  // an elliptical arch's design
  // Lines about where the design came from, a label and a value each, as the
  // front end words them (the drawing it was read from).
  std::vector<std::vector<std::string>> sourceRows;
  TDesignFace design;
  TMeasurementKind kind = TMeasurementKind::Tape;
  std::vector<TStationRow> stations;  // with heights
  std::vector<TFitPoint> points;      // the measured points, in their order
  TTapeFigures tape;
  TTolerances tolerances;
  TInspection result;
};

// The bounds of the texts a record carries onto the sheet and into its QR
// code, in bytes of UTF-8: the pane mark, the order, the inspector.
inline constexpr std::size_t kMaxMarkBytes = 64;
inline constexpr std::size_t kMaxOrderBytes = 200;
inline constexpr std::size_t kMaxInspectorBytes = 64;

// The first byte of text that begins a control character (C0 below 0x20,
// DEL, or a C1 control U+0080 to U+009F), or npos.
std::size_t ControlCharacterAt(std::string_view text);
// text with every control character's bytes written as \xNN.
std::string EscapeControls(std::string_view text);

// The lines about a compound design, a label and a value each: the ellipse,
// the measured face's profile, then the source rows; none for one arc.
std::vector<std::vector<std::string>> DesignRows(const TInspectionRecord& record);

// The build-up as the reports print it, "6.000 + 1.520 + 6.000 = 13.520 mm",
// or "" without one.
std::string BuildUpCaption(const TInspectionRecord& record);

// "合格 PASS", "不合格 FAIL", "不完整 INCOMPLETE".
std::string_view VerdictCaption(TVerdict verdict);

// Why a verdict that no check fails is not a pass, one line a shortfall,
// Chinese then English: "覆盖不足 / the points cover 12.3 % of the girth,
// 80.0 % needed, reaching within 10.0 % of each end".
std::string ShortfallText(const TInspection& result, TShortfall shortfall);

// The coverage as the reports print it: "99.9 %（0.300–1046.900 / 1047.198 mm）".
std::string CoverageText(const TCoverage& coverage);

// A share as a percentage with one decimal: "12.3 %".
std::string Percent(double share);

// "shape" ... as the reports name a check, Chinese then English:
// "吻合度 shape", "半径 radius", "弦长 chord", "拱高 height", "弧长 girth".
std::string_view CheckCaption(TToleranceName name);
// As above, the girth naming the measured face whose whole girth (legs
// included) it is: "凸面弧长 convex girth".
std::string CheckCaption(TToleranceName name, TFace face);

// What the inspection sheet's QR code carries, one item a line: the pane mark,
// the verdict and the largest deviation of the shape (or "-" without points):
// "bentcalc inspection\nid: W1\nverdict: pass\nmax deviation: 1.234 mm\n". A
// mark's control character (which the front ends refuse) is written as \xNN.
std::string InspectionQrText(const TInspectionRecord& record);

// A length as the reports print it: three decimals, the point as separator,
// "-" for none.
std::string Mm3(double mm);
std::string Mm3(const std::optional<double>& mm);
