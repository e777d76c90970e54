#pragma once

// One pane's inspection from its sheet: the design face a sheet gives for the
// face measured, the measurement and the tape against it, and the record the
// reports, the inspection sheet and the window show. Lengths in mm.

#include <optional>
#include <string>
#include <vector>

#include "inspect/inspection_record.h"
#include "inspect/tolerances.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

// Who inspected the pane, and when and with what, as the record carries it.
struct TInspectionWho {
  std::string id{};
  std::string order{};
  std::string inspector{};
  std::string date{};
  std::string program{};
};

// What was measured on the pane.
struct TPaneMeasurement {
  // Heights: one value a station of the measured face's ordinate table,
  // unset where it was not measured; none measured is a tape-only inspection.
  // Points: points of the face in any plane frame.
  TMeasurementKind kind = TMeasurementKind::Tape;
  std::vector<std::optional<double>> heights;
  std::vector<TFitPoint> points;
  TTapeFigures tape;
  // Heights at fewer than 3 stations keep their rows and fit nothing (the
  // shape is then not measured), where otherwise Inspect refuses them as too
  // few points.
  bool fewHeightsFitNothing = false;
};

// The design face of a sheet's face, as the inspection takes it: one arc's
// radius, angle, chord and height, its arc for the coverage and its whole
// girth, legs included, for the tape.
TDesignFace DesignFaceOf(const TPaneSheet& sheet, TFace face);
// A compound face, offset from the sheet's given face through the build-up.
TDesignFace DesignFaceOf(const TProfileSheet& sheet, TFace face);

// The inspection of the sheet's face: the record of who, the design, the
// measurement and the result, each measured station given its deviation.
// Heights are the sheet's stations', which belong to its ordinate face:
// std::invalid_argument when face is not sheet.ordinateFace or the count of
// heights is not the count of stations. Throws EFitInput as Inspect does.
TInspectionRecord InspectPane(const TPaneSheet& sheet, TFace face,
                              const TPaneMeasurement& measurement, const TTolerances& tolerances,
                              const TInspectionWho& who);
TInspectionRecord InspectPane(const TProfileSheet& sheet, TFace face,
                              const TPaneMeasurement& measurement, const TTolerances& tolerances,
                              const TInspectionWho& who);
