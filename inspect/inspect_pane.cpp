/*
 * Builds a pane's inspection record from a sheet in two steps. Measured copies the who, the
 * design, the tape and the tolerances, and turns the measurement into station rows and fit points.
 * Inspected then runs Inspect on the record's own copy of these and writes each measured station's
 * deviation back into its row. CheckFace runs before either step, so heights of the wrong face
 * throw before any work is done. The two InspectPane overloads differ only in the design face they
 * build and in the profile sheet's ellipse figures.
 */
#include "inspect/inspect_pane.h"

#include <stdexcept>
#include <utility>

#include "profile/chain.h"

namespace {

// The record's who, design and measurement; the stations' rows with their
// heights, and the points the inspection fits.
TInspectionRecord Measured(const TDesignFace& design, TFace face,
                           const std::vector<TStation>& stations,
                           const TPaneMeasurement& measurement, const TTolerances& tolerances,
                           const TInspectionWho& who) {
  TInspectionRecord record;
  record.id = who.id;
  record.order = who.order;
  record.inspector = who.inspector;
  record.date = who.date;
  record.program = who.program;
  record.face = face;
  record.design = design;
  record.tape = measurement.tape;
  record.tolerances = tolerances;
  switch (measurement.kind) {
    case TMeasurementKind::Heights: {
      // Heights pair with stations by index, so the counts must match exactly; unset heights still
      // count.
      if (measurement.heights.size() != stations.size()) {
        throw std::invalid_argument("InspectPane: a height a station");
      }
      std::vector<double> fromMid;
      for (const TStation& station : stations) fromMid.push_back(station.fromMid);
      TStationPoints points = StationPoints(fromMid, measurement.heights);
      // With no height set the record stays a tape-only one: no rows, no points, and kind is not
      // set to Heights.
      if (points.points.empty()) break;
      record.kind = TMeasurementKind::Heights;
      for (std::size_t i = 0; i < stations.size(); ++i) {
        // Every station gets a row, measured or not; its deviation is filled in later by
        // Inspected.
        record.stations.push_back(
            {stations[i].fromMid, stations[i].y, measurement.heights[i], std::nullopt});
      }
      // With the flag set, 1 or 2 heights keep their rows but give no points, so Inspect sees none
      // and reports the shape as unmeasured instead of throwing TooFew.
      if (points.points.size() >= 3 || !measurement.fewHeightsFitNothing) {
        record.points = std::move(points.points);
      }
      break;
    }
    case TMeasurementKind::Points:
      record.kind = TMeasurementKind::Points;
      record.points = measurement.points;
      break;
    case TMeasurementKind::Tape:
      break;
  }
  return record;
}

// The result into the record, each measured station given its point's
// deviation.
void Inspected(TInspectionRecord& record) {
  TInspectionInput input{record.design, record.points, record.tape, record.tolerances};
  // Station points are (fromMid, height) in the face's chord frame, so PlaceFace may start from no
  // motion and ArcDeviation measures feet from the design top.
  input.inDesignFrame = record.kind == TMeasurementKind::Heights;
  record.result = Inspect(input);
  if (!record.result.deviation || record.kind != TMeasurementKind::Heights) return;
  std::size_t next = 0;
  // The deviations follow the points, which StationPoints made in station order while skipping
  // unset heights, so taking the next value only for measured rows matches them up. For example,
  // heights {1, unset, 2} give d[0] to row 0 and d[1] to row 2.
  for (TStationRow& row : record.stations) {
    if (row.measuredY) row.deviation = record.result.deviation->d[next++];
  }
}

void CheckFace(TFace face, TFace ordinateFace, const TPaneMeasurement& measurement) {
  if (measurement.kind == TMeasurementKind::Heights && face != ordinateFace) {
    throw std::invalid_argument("InspectPane: heights of a face other than the ordinate face");
  }
}

}  // namespace

TDesignFace DesignFaceOf(const TPaneSheet& sheet, TFace face) {
  const TFaceFigures& figures = sheet.Face(face);
  TDesignFace design;
  design.radius = figures.radius;
  design.radians = sheet.radians;
  design.chord = figures.chord;
  design.height = figures.height;
  design.arc = figures.arc;
  design.girth = figures.girth;
  return design;
}

TDesignFace DesignFaceOf(const TProfileSheet& sheet, TFace face) {
  TDesignFace design;
  design.profile = OffsetProfile(sheet.profile, FaceOffset(face, sheet.face, sheet.thickness));
  const TChordFrame frame = ChordFrame(design.profile);
  design.chord = static_cast<double>(frame.chord);
  design.height = static_cast<double>(frame.Depth());
  // Arc and girth are the same here, so coverage is judged along the whole offset girth.
  design.arc = sheet.Girth(face);
  design.girth = design.arc;
  return design;
}

TInspectionRecord InspectPane(const TPaneSheet& sheet, TFace face,
                              const TPaneMeasurement& measurement, const TTolerances& tolerances,
                              const TInspectionWho& who) {
  // This runs before the design face is built, so a wrong face throws with no other work done.
  CheckFace(face, sheet.ordinateFace, measurement);
  TInspectionRecord record =
      Measured(DesignFaceOf(sheet, face), face, sheet.stations, measurement, tolerances, who);
  record.plies = sheet.plies;
  record.thickness = sheet.thickness;
  Inspected(record);
  return record;
}

TInspectionRecord InspectPane(const TProfileSheet& sheet, TFace face,
                              const TPaneMeasurement& measurement, const TTolerances& tolerances,
                              const TInspectionWho& who) {
  CheckFace(face, sheet.ordinateFace, measurement);
  TInspectionRecord record =
      Measured(DesignFaceOf(sheet, face), face, sheet.stations, measurement, tolerances, who);
  record.plies = sheet.plies;
  record.thickness = sheet.thickness;
  record.ellipse = sheet.ellipse;
  Inspected(record);
  return record;
}
