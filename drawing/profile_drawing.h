#pragma once

// The 1:1 template of a compound profile: the same display list as the simple
// arch's, with the ordinate face's chord on the x axis and its midpoint at the
// origin; both faces with every arc as an arc, a short tick across the pane at
// every tangent point, each arc's radius, the chord and the ordinates.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drawing/template_drawing.h"
#include "profile/chain.h"
#include "profile/profile.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

struct TProfileTemplate {
  TUnits units = TUnits::Mm;
  // The face the template is of, with its profile in mm.
  TFace face = TFace::Convex;
  TProfile profile;
  // The pane's other faces to draw thin, each with its offset from that face
  // towards the convex side (e.g. the concave face at -thickness).
  std::vector<std::pair<TFace, long double>> otherFaces;
  // The face's ordinates over its own chord; nothing for no table.
  std::vector<TOrdinate> ordinates;
  // The title block's rows about the pane; the scale, date and program follow.
  std::vector<TTitleRow> title;
};

// The template of a profile. The caller has checked the faces with
// CheckThickness.
TTemplateDrawing BuildProfileDrawing(const TProfileTemplate& pane, const TTemplateInfo& info);

// The template of a profile's sheet: of its ordinate face, the pane's other
// faces thin, its ordinates, a title block of the profile's figures.
TTemplateDrawing BuildProfileSheetDrawing(const TProfileSheet& sheet, const TTemplateInfo& info);

// Where the sheet's given face starts on that template: the first point of
// sheet.profile (of its first leg, when it has one) and its heading, in the
// template's coordinates. What is drawn under the template goes from there.
TChainPoint ProfileSheetStart(const TProfileSheet& sheet);

// A segment of a walked chain as the display list draws it: an arc item
// (counter-clockwise from start to end), or nothing for a straight segment.
std::optional<TArcItem> ArcItemOf(const TSegment& segment, const TChainPoint& start, TLayer layer);
