/*
 * Turns a DXF file into a bent-glass profile for the window. ReadDrawing parses the file and picks
 * the default chain, ChainList words the chains for the chooser, FitChain turns the chosen open
 * chain into a profile plus a point outline, and OpenedText words the result for the status line.
 * Failures that Guard catches become a bilingual message prefixed with the file's name in
 * TDxfOutcome::error. TDxfImporter runs Read or Fit on an owned worker and numbers each job, so
 * only the latest job that was not cancelled stores its outcome and emits Finished.
 */
#include "app/dxf_importer.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <variant>

#include "app/profile_editor.h"
#include "app/widget_kit.h"
#include "calc/fpu.h"
#include "common/regular_file.h"
#include "sheet/sheet_text.h"

namespace {

// How finely the outline follows a curve: a point every few millimetres of
// it, within these counts for each element.
constexpr long double kOutlineStepMm = 2;
// A curve gets ceil(length / 2 mm) points within these bounds: a 10 mm arc gives 5, raised to 16,
// and a 100 m spline gives 50000, cut to 4096.
constexpr std::size_t kLeastCurvePoints = 16;
constexpr std::size_t kMostCurvePoints = 4096;

// Uses the file's name only, without its folder.
std::string Prefix(const QString& path) {
  return "打开 DXF '" + QFileInfo(path).fileName().toStdString() + "'：";
}

std::string Length(long double mm, TUnits units) {
  return LengthText(static_cast<double>(mm), units);
}

std::string PointText(TExtPoint p, TUnits units) {
  return "(" + Length(p.x, units) + ", " + Length(p.y, units) + ")";
}

// The reader's message follows the file's name; the Chinese says the same
// in short.
std::string FileFaultText(const EDxfFile& e) {
  // Each fault gets a short Chinese lead before the reader's own message. The return after the
  // switch covers values outside the listed faults.
  switch (e.Fault()) {
    case TDxfFault::Empty:
      return "是空文件 / " + e.Message();
    case TDxfFault::Binary:
      return "是二进制 DXF，请另存为 ASCII DXF / " + e.Message();
    case TDxfFault::Dwg:
      return "是 DWG 图纸，请另存为 ASCII DXF / " + e.Message();
    case TDxfFault::NotText:
    case TDxfFault::NotDxf:
      return "不是 DXF 图纸 / " + e.Message();
    case TDxfFault::Malformed:
      return "有读不懂的内容 / " + e.Message();
    case TDxfFault::CutShort:
      return "不完整 / " + e.Message();
    case TDxfFault::Bounds:
      return "超出读取的上限 / " + e.Message();
    case TDxfFault::SelfInsert:
      return "有插入自身的块 / " + e.Message();
    case TDxfFault::Units:
      return "的单位不是玻璃所用的长度 / " + e.Message();
  }
  return e.Message();
}

std::string ChainName(const TChosenChain& chosen, bool chinese) {
  // The chain's number as chosen.number has it, which ChainList treats as a 1-based row.
  return (chinese ? "链 " : "chain ") + std::to_string(chosen.number);
}

// The element as points from its start to its end, appended; nothing more
// once budget points are used.
void AddPoints(const TElement& element, std::vector<TExtPoint>& points, std::size_t& budget) {
  // Once the shared budget reaches zero, further points are dropped silently, while the callers go
  // on.
  auto add = [&](TExtPoint p) {
    if (budget == 0) return;
    --budget;
    points.push_back(p);
  };
  if (const auto* line = std::get_if<TLineElement>(&element)) {
    // A line adds its start only when it is the first thing drawn, because otherwise the previous
    // element's end is its start; its length does not matter, as two points draw it.
    if (points.empty()) add(line->from);
    add(line->to);
    return;
  }
  // The curve is sampled at k = 0..n, giving n + 1 points. k = 0 is skipped when points already
  // holds the previous element's end, which is this element's start.
  const auto wanted = static_cast<std::size_t>(std::ceil(ElementLength(element) / kOutlineStepMm));
  const std::size_t n = std::clamp(wanted, kLeastCurvePoints, kMostCurvePoints);
  for (std::size_t k = points.empty() ? 0 : 1; k <= n; ++k) {
    // f runs from 0 at the element's start to 1 at its end.
    const long double f = static_cast<long double>(k) / static_cast<long double>(n);
    if (const auto* arc = std::get_if<TArcElement>(&element)) {
      // The sign of sweep sets the direction in which the arc is walked.
      const long double a = arc->start + arc->sweep * f;
      add({arc->centre.x + arc->radius * std::cos(a), arc->centre.y + arc->radius * std::sin(a)});
    } else if (const auto* e = std::get_if<TEllipseElement>(&element)) {
      const long double t = e->t0 + (e->t1 - e->t0) * f;
      // The ellipse is traced as centre + u·cos t + v·sin t, t running from t0 to t1.
      add({e->centre.x + e->u.x * std::cos(t) + e->v.x * std::sin(t),
           e->centre.y + e->u.y * std::cos(t) + e->v.y * std::sin(t)});
    } else if (const auto* s = std::get_if<TSplineElement>(&element)) {
      // The spline is evaluated at a parameter interpolated between its t0 and t1.
      add(NurbsAt(*s->curve, s->t0 + (s->t1 - s->t0) * f).point);
    }
  }
}

// The chain's pieces as drawn, one after the other as the chain walks them.
std::vector<TExtPoint> Outline(const TDxfDrawing& drawing, const TDxfChain& chain) {
  std::vector<TExtPoint> outline;
  // One budget shared by every piece caps the whole outline at kMaxOutlinePoints.
  std::size_t budget = kMaxOutlinePoints;
  for (const TChainPiece& cp : chain.pieces) {
    // Each piece's points are gathered on their own so that reversing one does not disturb the
    // others.
    std::vector<TExtPoint> points;
    for (const TElement& element : drawing.pieces[cp.piece].elements)
      AddPoints(element, points, budget);
    // A reversed piece is walked from its end to its start, so its points are flipped to run the
    // chain's way.
    if (cp.reversed) std::reverse(points.begin(), points.end());
    // Its first point is the last one's end.
    outline.insert(outline.end(), points.begin() + (outline.empty() || points.empty() ? 0 : 1),
                   points.end());
    // Once the budget is spent, later pieces would add nothing.
    if (budget == 0) break;
  }
  return outline;
}

// The outcome of a job that threw: what is known of it, and why it ended.
template <class F>
void Guard(TDxfOutcome& outcome, F&& job) {
  const std::string prefix = Prefix(outcome.path);
  try {
    job(prefix);
  } catch (const std::bad_alloc&) {
    outcome.error = U("内存不足 / out of memory");
  } catch (const EDxfFile& e) {
    outcome.error = Q(prefix + FileFaultText(e));
  } catch (const Exception& e) {
    outcome.error = Q(prefix + e.Message());
  } catch (const std::exception& e) {
    // what() is read in the local 8-bit encoding.
    outcome.error = Q(prefix) + QString::fromLocal8Bit(e.what());
  }
}

}  // namespace

TDxfChainList ChainList(const TDxfDrawing& drawing, const QString& file, TUnits units) {
  TDxfChainList list;
  // Shows only the name, without the folder.
  list.file = QFileInfo(file).fileName();
  list.columns = QStringList{U("链 / chain"),
                             U("图层 / layer"),
                             U("两端 / ends"),
                             U("段 / pieces"),
                             U("长度 / length ") + Q(UnitsName(units)),
                             U("起点 / start"),
                             U("终点 / end")};
  const std::vector<std::size_t> listed = ListedChains(drawing, std::nullopt);
  // The list is capped: 1200 chains give 1000 rows and more = 200.
  const std::size_t shown = std::min(listed.size(), kMaxChooserChains);
  for (std::size_t k = 0; k < shown; ++k) {
    const TDxfChain& c = drawing.chains[listed[k]];
    list.rows.push_back(
        {QString::number(k + 1), Q(c.layer), U(c.closed ? "闭合 closed" : "开 open"),
         Q(std::to_string(c.pieces.size()) + ": " + ChainKinds(drawing, c)),
         Q(Length(c.length, units)), Q(PointText(c.start, units)), Q(PointText(c.end, units))});
    // Maps each row back to its index in drawing.chains, so the chooser's row can be turned into a
    // chain.
    list.chains.push_back(listed[k]);
  }
  list.more = listed.size() - shown;
  try {
    // The chain the command line's sheet --dxf takes without --chain.
    const TChosenChain longest = ChooseChain(drawing, {});
    // number is 1-based in the listing: chain number 3 is row 2. A chain beyond the shown rows
    // leaves preselected at 0.
    if (longest.number <= shown) list.preselected = static_cast<int>(longest.number - 1);
  } catch (const Exception&) {
    // No open chain: the first row, for the operator to see why not.
  }
  return list;
}

TDxfOutcome ReadDrawing(const QString& path) {
  TDxfOutcome outcome;
  outcome.path = path;
  Guard(outcome, [&](const std::string& prefix) {
    // The name is UTF-8 on every platform (on Windows not the ANSI code page).
    const QByteArray utf8 = path.toUtf8();
    // Building the path from a u8string keeps the name's UTF-8 bytes, with no code page
    // conversion.
    const std::filesystem::path file(std::u8string(utf8.begin(), utf8.end()));
    std::ifstream stream;
    // OpenRegularFile returns an empty string on success and the reason otherwise.
    if (const std::string why = OpenRegularFile(file, stream); !why.empty()) {
      outcome.error = Q(prefix + "无法打开 / cannot open it: " + why);
      return;
    }
    // A fault while parsing throws out to Guard. The shared_ptr lets a later Fit job's copy of the
    // outcome share the drawing.
    auto drawing = std::make_shared<TDxfDrawing>(ReadDxf(stream));
    outcome.drawing = drawing;
    // ChooseChain is skipped here, so a lone closed chain is still passed on and FitChain says why
    // it cannot be used.
    if (drawing->chains.size() == 1) {
      // The one chain, closed or not: its fit says what it is.
      outcome.preselected = TChosenChain{0, 1, TDxfChosenBy::Longest};
      return;
    }
    // Only EDxfCurve is caught here, and the wording depends on whether the drawing has no chains
    // at all or only closed ones. Anything else goes to Guard.
    try {
      outcome.preselected = ChooseChain(*drawing, {});
    } catch (const EDxfCurve& e) {
      outcome.error = Q(prefix +
                        (drawing->chains.empty() ? "模型空间中没有线、弧、多段线、样条或椭圆 / "
                                                 : "图纸中没有开链，玻璃须有两端 / ") +
                        e.Message());
    }
  });
  return outcome;
}

TDxfOutcome FitChain(TDxfOutcome read, const TChosenChain& chosen, TUnits units) {
  TDxfOutcome outcome = std::move(read);
  // The read's drawing and preselected chain are kept, but an earlier error must not outlive a new
  // attempt.
  outcome.error.clear();
  outcome.chosen = chosen;
  Guard(outcome, [&](const std::string& prefix) {
    const TDxfDrawing& drawing = *outcome.drawing;
    // at() throws std::out_of_range for a bad index, which Guard's std::exception branch words.
    const TDxfChain& chain = drawing.chains.at(chosen.index);
    const std::string zh = ChainName(chosen, true), en = ChainName(chosen, false);
    const std::string unit(UnitsName(units));
    if (chain.closed) {
      const TPiece& first = drawing.pieces[chain.pieces.front().piece];
      // A single whole-circle piece is read as an arc element, and its radius is quoted.
      if (chain.pieces.size() == 1 && first.wholeCircle) {
        const std::string radius =
            Length(std::get<TArcElement>(first.elements.front()).radius, units) + " " + unit;
        outcome.error =
            Q(prefix + zh + " 是整圆（半径 " + radius +
              "），玻璃须有两端，请只画玻璃所随的一段圆弧 / " + en + " is a whole circle (radius " +
              radius + "): a pane has two ends; draw the part the pane follows as an ARC");
      } else {
        outcome.error = Q(prefix + zh + " 是闭合的（图层 " + chain.layer + "），玻璃须有两端 / " +
                          en + " is closed (layer '" + chain.layer + "'): a pane has two ends");
      }
      return;
    }
    TDxfProfile profile;
    try {
      profile = ChainProfile(drawing, chosen, {});
    } catch (const EDxfCorner& e) {
      // Only the first corner is located in the message; the rest are counted. Three corners give
      // "and 2 more".
      const TDxfCorner& c = e.Corners().front();
      const std::string at = PointText(c.point, units) + " " + unit;
      const std::string degrees = DecimalText(static_cast<double>(c.degrees), 3) + "°";
      const std::size_t more = e.Corners().size() - 1;
      outcome.error = Q(prefix + zh + " 在 " + at + " 处有 " + degrees + " 的尖角" +
                        (more > 0 ? "（另有 " + std::to_string(more) + " 处）" : "") +
                        "，弯玻璃不能有尖角 / " + en + " has a corner of " + degrees + " at " + at +
                        (more > 0 ? " (and " + std::to_string(more) + " more)" : "") +
                        ": bent glass has no corners");
      return;
    } catch (const EDxfCurve& e) {
      outcome.error = Q(prefix + zh + " 不能成为玻璃 / " + e.Message());
      return;
    }
    const std::size_t segments = profile.profile.segments.size();
    // The profile is refused when it has more segments than the table has rows.
    if (segments > static_cast<std::size_t>(kMaxTableSegments)) {
      const std::string n = std::to_string(segments), most = std::to_string(kMaxTableSegments);
      outcome.error = Q(prefix + zh + " 为 " + n + " 段，多于截面表格的 " + most + " 段 / " + en +
                        " makes " + n + " segments, more than the table's " + most);
      return;
    }
    // The outline is drawn only once everything else has passed.
    outcome.outline = Outline(drawing, chain);
    outcome.profile = std::move(profile);
  });
  return outcome;
}

QString OpenedText(const TDxfOutcome& outcome, TUnits units) {
  // The outcome must hold a profile and a drawing, which is the case after a successful fit.
  const TDxfProfile& p = *outcome.profile;
  const std::string number = std::to_string(p.chain.number);
  std::string text = "已打开 DXF '" + QFileInfo(outcome.path).fileName().toStdString() + "'：链 " +
                     number + " / chain " + number + "，图层 / layer " + p.layer + "，" +
                     std::to_string(p.pieces) +
                     " 段 / pieces；跳过 / skipped: " + SkippedSummary(p.skipped);
  if (p.fitted) {
    // As the command line's sheet words the fit.
    text += "；拟合 / fit: " + std::to_string(p.fittedArcs) +
            " 段圆弧 / arcs, 最大偏差 / largest deviation " + Length(p.maxDeviation, units) +
            " ≤ " + LengthText(static_cast<double>(p.tolerance), units, TLengthForm::WithUnit);
  }
  // A drawing with no stated unit was read as millimetres, and the text says so.
  if (!outcome.drawing->units.stated)
    text += "；图纸单位未注明，按毫米读 / drawing units not stated: read as millimetres";
  return Q(text);
}

// ---- Off the window's thread ----

TDxfImporter::TDxfImporter(QObject* parent) : QObject(parent) {}

TDxfImporter::~TDxfImporter() = default;

template <class Job>
void TDxfImporter::Start(Job job) {
  // Made here: a worker out of memory could not make it.
  const QString outOfMemory = U("内存不足 / out of memory");
  worker_.Run(
      [job = std::move(job), outOfMemory]() mutable {
        TDxfOutcome outcome;
        try {
          // Resets the FPU before every job, on the worker's thread.
          ResetFpu();
          outcome = job();
        } catch (...) {
          outcome = TDxfOutcome{};
          outcome.error = outOfMemory;
        }
        return outcome;
      },
      [job = ++job_](TDxfImporter* owner, TDxfOutcome outcome) {
        if (owner->job_ != job) return;  // cancelled
        owner->running_ = false;
        owner->outcome_ = std::move(outcome);
        emit owner->Finished();
      });
  // Set after Run, so Busy is true from here until the matching outcome arrives or Cancel runs.
  running_ = true;
}

void TDxfImporter::Cancel() {
  // Bumping job_ makes the pending callback's number stale, so its outcome is dropped when it
  // arrives.
  ++job_;
  running_ = false;
  outcome_ = {};
}

void TDxfImporter::Read(const QString& path) {
  Start([path] { return ReadDrawing(path); });
}

void TDxfImporter::Fit(const TDxfOutcome& read, const TChosenChain& chosen, TUnits units) {
  // The read outcome is copied into the job; its drawing is a shared_ptr, so the copy shares it.
  Start([read, chosen, units] { return FitChain(read, chosen, units); });
}
