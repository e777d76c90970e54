/*
 * Turns an order-book position into the sheet of one pane, and into the command-line options that
 * would give the same shape. A pair of named curve quantities is solved and sheeted as a simple
 * arch; a profile, an ellipse or any other kind is read as a profile text and sheeted as a
 * profile. Every failure on the way is rethrown as EPositionShape, which carries an exit status
 * and a message. TPositionSheet's accessors read the arch when it is set and the profile
 * otherwise.
 */
#include "cli/book_shapes.h"

#include "calc/errors.h"
#include "calc/fpu.h"
#include "calc/solved_curve.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/profile_command.h"
#include "profile/profile_text.h"

namespace {

// An empty stored text counts as an option not given, so the sheet's default for that option
// applies.
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The `sheet` option of each input, for the messages.
std::string OptionOf(TSheetInput input) {
  // Count is named "quantity", and every input not listed falls to "stations".
  switch (input) {
    case TSheetInput::Face:
      return "face";
    case TSheetInput::Glass:
      return "glass";
    case TSheetInput::Legs:
      return "legs";
    case TSheetInput::PaneHeight:
      return "pane height";
    case TSheetInput::Count:
      return "quantity";
    default:
      return "stations";
  }
}

// Only face, glass, legs and pane height come from the position; the other option texts stay
// unset.
TSheetOptions OptionsOf(const TPositionInput& p) {
  TSheetOptionTexts texts;
  texts.face = Given(p.face);
  texts.glass = Given(p.glass);
  texts.legs = Given(p.legs);
  texts.paneHeight = Given(p.paneHeight);
  return ParseSheetOptions(texts);
}

TPositionSheet Compute(const TPositionInput& p) {
  const TSheetOptions options = OptionsOf(p);
  TPositionSheet sheet;
  // Each stored name is matched against the geometric fields of kFields; a name that matches none
  // adds no text to the curve's inputs.
  if (p.kind == TShapeKind::Pair) {
    TPaneTexts texts;
    for (const auto& [name, text] :
         {std::pair{&p.firstName, &p.firstText}, std::pair{&p.secondName, &p.secondText}}) {
      for (const TFieldInfo& info : kFields) {
        if (info.kind == TFieldKind::Geometric && *name == info.name) {
          texts[FieldIndex(info.field)] = *text;
        }
      }
    }
    // The floating-point state is reset before solving, as the check command also does before it
    // computes its design.
    ResetFpu();
    const TPaneResult curve = CalculatePane(texts, 200);
    // An unsolved curve takes its exit code from the status table, and its message falls back to
    // the status's name when the calculation gave none.
    if (curve.status != TPaneStatus::Solved) {
      throw EPositionShape(
          PaneStatusInfo(curve.status).exit,
          curve.message.empty() ? std::string(PaneStatusInfo(curve.status).name) : curve.message);
    }
    sheet.arch = ComputePaneSheet(SolvedCurve(curve.records), options);
    return sheet;
  }
  TProfileTexts texts;
  // Only Ellipse uses the ellipse slot; every other kind's text is read as a profile.
  if (p.kind == TShapeKind::Ellipse) {
    texts.ellipse = p.profile;
  } else {
    texts.profile = p.profile;
  }
  texts.fitTolerance = Given(p.fitTolerance);
  TProfileInput input;
  // Faults in reading the profile options are reported as usage errors, status 64.
  try {
    input = ReadProfileInput(texts, TUnits::Mm, "");
  } catch (const EProfileOption& e) {
    throw EPositionShape(TExitStatus::UsageError, e.Message());
  } catch (const EUsageError& e) {
    throw EPositionShape(TExitStatus::UsageError, e.Message());
  }
  try {
    sheet.profile = ComputeProfileSheet(input.profile, options, input.ellipse);
  } catch (const EFaceThroughCentre& e) {
    throw EPositionShape(TExitStatus::NoPane,
                         FaceThroughCentreMessage(e, input.profile, TUnits::Mm, options.face));
  }
  return sheet;
}

}  // namespace

// An arch lists its faces' girths in the order of its faces[0..2]. The profile is dereferenced
// unchecked, so one of the two optionals must be set, as Compute always ensures.
std::array<double, 3> TPositionSheet::Girths() const {
  if (arch) {
    return {arch->faces[0].girth, arch->faces[1].girth, arch->faces[2].girth};
  }
  return profile->girths;
}

double TPositionSheet::Chord() const {
  // For an arch this is the chord of the face the sheet was made for.
  return arch ? arch->Face(arch->face).chord : profile->chord;
}

const std::vector<TPly>& TPositionSheet::Plies() const {
  return arch ? arch->plies : profile->plies;
}

std::optional<double> TPositionSheet::WeightKg() const {
  return arch ? arch->weightKg : profile->weightKg;
}

// The sheet's own exceptions become EPositionShape. A bad input becomes 64 with the option named
// first, for example "glass: …". Geometry and ellipse-fit faults become NoPane, a math fault
// becomes Error, and a bad profile text becomes 64. An EPositionShape thrown by Compute passes
// through unchanged.
TPositionSheet ComputePositionSheet(const TPositionInput& position) {
  try {
    return Compute(position);
  } catch (const ESheetInput& e) {
    throw EPositionShape(TExitStatus::UsageError,
                         OptionOf(e.Input()) + ": " + e.Reason(TUnits::Mm, [](TSheetInput other) {
                           return OptionOf(other);
                         }));
  } catch (const ESheetGeometry& e) {
    throw EPositionShape(TExitStatus::NoPane, e.Message());
  } catch (const EEllipseFit& e) {
    throw EPositionShape(TExitStatus::NoPane, e.Message());
  } catch (const EMathError& e) {
    throw EPositionShape(TExitStatus::Error, ErrorDisplayText(e.Message()));
  } catch (const EProfileText& e) {
    throw EPositionShape(TExitStatus::UsageError, e.Message());
  }
}

// Profile and Drawing both come out as --profile with the stored text; --fit-tolerance is added
// only for an ellipse and only when it is non-empty.
std::vector<std::string> ShapeOptions(const TPositionInput& p) {
  switch (p.kind) {
    case TShapeKind::Pair:
      return {"--" + p.firstName, p.firstText, "--" + p.secondName, p.secondText};
    case TShapeKind::Ellipse:
      if (p.fitTolerance.empty()) return {"--ellipse", p.profile};
      return {"--ellipse", p.profile, "--fit-tolerance", p.fitTolerance};
    case TShapeKind::Profile:
    case TShapeKind::Drawing:
      break;
  }
  return {"--profile", p.profile};
}
