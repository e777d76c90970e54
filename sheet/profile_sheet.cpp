/*
 * Builds the pane sheet of a compound profile. The options' legs are added as straight segments at
 * the profile's ends, the build-up is summed into a thickness, and BuildUpGirths gives each face's
 * and each ply's girth. ChordFrame gives the chord, width and depth on the given face, and Weigh
 * adds areas and weights from the plies' cuts. When a step or divisions are asked, the ordinates
 * of the chosen face are tabulated over that face's own chord. The fault flags are cleared at the
 * start, and each return runs RequireFiniteFigures over every figure, so a fault anywhere in
 * between ends as EOverflow or EInvalidOp.
 */
#include "sheet/profile_sheet.h"

#include <cmath>
#include <string>

#include "calc/field_number.h"
#include "calc/fpu.h"
#include "profile/chain.h"
#include "sheet/pane_sheet_detail.h"

namespace {

using TExt = long double;

// The face's distance from the concave face. For a thickness of 13.52, Concave gives 0, Mid gives
// 6.76 and Convex gives 13.52.
TExt Depth(TFace face, TExt thickness) {
  return face == TFace::Concave ? 0 : face == TFace::Mid ? thickness / 2 : thickness;
}

}  // namespace

TExt GivenDepth(TFace given, TExt thickness) {
  return Depth(given, thickness);
}

// Positive towards the convex side: for face Convex, given Mid and thickness 12, this is 12 - 6 =
// 6; a face equal to the given one gives 0.
TExt FaceOffset(TFace face, TFace given, TExt thickness) {
  return Depth(face, thickness) - Depth(given, thickness);
}

namespace {

// Every number of the sheet, for the check that each is finite.
std::vector<double> Figures(const TProfileSheet& sheet) {
  // An absent optional counts as 0, so a sheet without a pane height still passes the finiteness
  // check.
  std::vector<double> figures = {sheet.thickness, sheet.chord, sheet.width, sheet.depth,
                                 sheet.ordinateChord};
  figures.insert(figures.end(), sheet.girths.begin(), sheet.girths.end());
  for (const TPly& ply : sheet.plies) {
    figures.insert(figures.end(),
                   {ply.thickness, ply.cut, ply.areaM2.value_or(0), ply.weightKg.value_or(0)});
  }
  detail::AppendStationsAndWeights(figures, sheet);
  return figures;
}

}  // namespace

TProfileSheet ComputeProfileSheet(const TProfile& given, const TSheetOptions& options,
                                  const std::optional<TEllipseFigures>& ellipse) {
  // Cleared before any arithmetic, so the check at each return sees only the faults raised while
  // building this sheet.
  ClearFpFaults();
  TProfileSheet sheet;
  sheet.face = options.face;
  sheet.ellipse = ellipse;
  // A leg of 0 adds no segment, so segment indices shift by one only when there is a left leg; the
  // catch below undoes that shift.
  if (options.legs[0] > 0) sheet.profile.segments.push_back({TSegmentKind::Line, options.legs[0]});
  sheet.profile.segments.insert(sheet.profile.segments.end(), given.segments.begin(),
                                given.segments.end());
  if (options.legs[1] > 0) sheet.profile.segments.push_back({TSegmentKind::Line, options.legs[1]});

  // Widened to long double for the girth and offset calculations; the thickness is their sum.
  std::vector<TExt> plies(options.buildUp.begin(), options.buildUp.end());
  TExt thickness = 0;
  for (TExt t : plies) thickness += t;
  sheet.thickness = static_cast<double>(thickness);
  TGirths girths;
  try {
    // GivenDepth places the given profile at its depth in the build-up, so the other faces' girths
    // are measured from it.
    girths = BuildUpGirths(sheet.profile, plies, GivenDepth(options.face, thickness));
  } catch (const EFaceThroughCentre& e) {
    // Named as in the given profile, without the left leg.
    const std::size_t index = e.Index() - (options.legs[0] > 0 ? 1 : 0);
    throw EFaceThroughCentre(index, e.Segment(), e.Radius(), e.Thickness());
  }
  // The three faces are indexed by TFace's values, as Girth reads them.
  for (std::size_t f = 0; f < 3; ++f) sheet.girths[f] = static_cast<double>(girths.faces[f]);

  const TChordFrame frame = ChordFrame(sheet.profile);
  sheet.chord = static_cast<double>(frame.chord);
  sheet.width = static_cast<double>(frame.Width());
  sheet.depth = static_cast<double>(frame.Depth());

  // Plies alternate from the concave side, starting with glass: 6+1.52+6 gives glass, interlayer,
  // glass. Each ply's cut is its own girth.
  for (std::size_t k = 0; k < plies.size(); ++k) {
    TPly ply;
    ply.kind = k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer;
    ply.thickness = options.buildUp[k];
    ply.cut = static_cast<double>(girths.plies[k]);
    sheet.plies.push_back(ply);
  }
  // Runs after the plies' cuts are filled, because Weigh takes each ply's area from its cut times
  // the pane height.
  detail::Weigh(sheet, options);

  // With no ordinate face given, the given face is used and the offset is 0.
  sheet.ordinateFace = options.ordinateFace.value_or(options.face);
  const TProfile ordinateFace =
      OffsetProfile(sheet.profile, FaceOffset(sheet.ordinateFace, options.face, thickness));
  const TExt ordinateChord = ChordFrame(ordinateFace).chord;
  sheet.ordinateChord = static_cast<double>(ordinateChord);
  // Without a step or divisions there is no table; the note says so and the figures are still
  // checked.
  if (!options.stationStep && !options.divisions) {
    sheet.ordinatesNote = TProfileOrdinatesNote::NotAsked;
    detail::RequireFiniteFigures(Figures(sheet));
    return sheet;
  }
  // Ordinates need a single height at each point of the chord, so a face that turns back gives the
  // NotAFunction note and no table, not an error.
  if (!IsFunctionOfChord(ordinateFace)) {
    sheet.ordinatesNote = TProfileOrdinatesNote::NotAFunction;
    detail::RequireFiniteFigures(Figures(sheet));
    return sheet;
  }
  // Throws for a bad step or count before StationPositions would build the stations; half the
  // chord is passed because stations run outwards from the midpoint.
  detail::CheckOrdinateOptions(options, ordinateChord / 2, sheet.ordinateFace, sheet.ordinateChord);
  std::optional<TExt> step;
  if (options.stationStep) step = *options.stationStep;
  const std::optional<std::vector<TOrdinate>> table =
      Ordinates(ordinateFace, StationPositions(ordinateChord, step, options.divisions));
  // The note is set only after the options have passed the check above.
  sheet.ordinatesNote = TProfileOrdinatesNote::None;
  for (const TOrdinate& o : *table) {
    sheet.stations.push_back(
        {static_cast<double>(o.fromEnd), static_cast<double>(o.fromMid), static_cast<double>(o.y)});
  }
  detail::RequireFiniteFigures(Figures(sheet));
  return sheet;
}
