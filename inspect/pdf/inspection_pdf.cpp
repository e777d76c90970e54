#include "inspect/pdf/inspection_pdf.h"

#include <qrencode.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLibrary>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/pdf/template_paint.h"
#include "drawing/template_drawing.h"
#include "profile/chain.h"
#include "profile/ext_point.h"

namespace {

constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 15;
constexpr double kFontPixels = 200;  // the font's size before it is scaled to its height
constexpr double kLineGap = 1.3;     // a wrapped text's lines apart, in their height
// The measured rows' height; where a page after the first begins them; the
// baseline of every page's footer.
constexpr double kRow = 4.4, kContinuedTop = 34, kFooterY = 283;
// The QR code in the page's top right corner, its side in mm.
constexpr double kQrSide = 36, kQrTop = 10;
const QColor kPassColour(0, 110, 40), kFailColour(190, 0, 0), kIncompleteColour(180, 100, 0),
    kGrey(120, 120, 120);

enum class TAlign { Left, Centre, Right };

// Paints in millimetres from the page's top left corner.
class TSheetPainter {
 public:
  TSheetPainter(QPainter& painter, double dotsPerMm) : p_(painter), k_(dotsPerMm) {
    font_ = QFont(kTemplateFontFamily);
    font_.setPixelSize(static_cast<int>(kFontPixels));
    font_.setHintingPreference(QFont::PreferNoHinting);
  }

  QPointF At(double x, double y) const { return {x * k_, y * k_}; }

  // Text with its baseline at y, height the size of its em in mm.
  void Text(double x, double y, double height, const std::string& text, TAlign align = TAlign::Left,
            bool bold = false, const QColor& colour = Qt::black) {
    QFont font = font_;
    font.setBold(bold);
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double advance = QFontMetricsF(font).horizontalAdvance(q);
    const double shift = align == TAlign::Left ? 0 : align == TAlign::Centre ? 0.5 : 1;
    p_.save();
    p_.setFont(font);
    p_.setPen(colour);
    p_.translate(At(x, y));
    const double scale = height * k_ / kFontPixels;
    p_.scale(scale, scale);
    p_.drawText(QPointF(-shift * advance, 0), q);
    p_.restore();
  }

  // The width in mm of text at height (the em's size in mm).
  double Width(const QString& text, double height, bool bold = false) const {
    QFont font = font_;
    font.setBold(bold);
    return QFontMetricsF(font).horizontalAdvance(text) * height / kFontPixels;
  }

  // Text kept inside the width from x: at its height when it fits, else
  // shrunk down to 70 % of it, else broken into lines at that size, at most
  // maxLines, the last cut with "…". The baseline of the first line at y;
  // returns the lines' count. Lines are lineGap times their height apart.
  int FittedText(double x, double y, double width, double height, const std::string& text,
                 int maxLines, bool bold = false, const QColor& colour = Qt::black) {
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double natural = Width(q, height, bold);
    if (natural <= width) {
      Text(x, y, height, text, TAlign::Left, bold, colour);
      return 1;
    }
    const double least = 0.7 * height;
    if (natural * least / height <= width) {
      Text(x, y, height * width / natural, text, TAlign::Left, bold, colour);
      return 1;
    }
    // Greedy lines at the least size, a character (or surrogate pair) at a time.
    std::vector<QString> lines(1);
    for (qsizetype i = 0; i < q.size(); ++i) {
      QString piece(q[i]);
      if (q[i].isHighSurrogate() && i + 1 < q.size()) piece += q[++i];
      if (!lines.back().isEmpty() && Width(lines.back() + piece, least, bold) > width) {
        if (static_cast<int>(lines.size()) == maxLines) {
          QString& last = lines.back();
          while (!last.isEmpty() && Width(last + QStringLiteral("…"), least, bold) > width)
            last.chop(1);
          last += QStringLiteral("…");
          break;
        }
        lines.emplace_back();
      }
      lines.back() += piece;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const QByteArray utf8 = lines[k].toUtf8();
      Text(x, y + k * kLineGap * least, least, std::string(utf8.constData(), utf8.size()),
           TAlign::Left, bold, colour);
    }
    return static_cast<int>(lines.size());
  }

  void Line(double x0, double y0, double x1, double y1, double widthMm,
            const QColor& colour = Qt::black) {
    p_.setPen(QPen(colour, widthMm * k_, Qt::SolidLine, Qt::FlatCap));
    p_.drawLine(At(x0, y0), At(x1, y1));
  }

  void Box(double x, double y, double w, double h, double widthMm) {
    p_.setPen(QPen(Qt::black, widthMm * k_));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRectF(At(x, y), At(x + w, y + h)));
  }

  void Fill(double x, double y, double w, double h, const QColor& colour) {
    p_.fillRect(QRectF(At(x, y), At(x + w, y + h)), colour);
  }

  QPainter& Painter() { return p_; }
  double Dots() const { return k_; }

 private:
  QPainter& p_;
  double k_;
  QFont font_;
};

std::string OrDash(const std::string& text) {
  return text.empty() ? "-" : text;
}

// A table: its column's left edges, a header row, rows of cells.
void PaintTable(TSheetPainter& s, double x, double y, const std::vector<double>& columns,
                const std::vector<std::vector<std::string>>& rows, double rowHeight,
                double textHeight) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double baseline = y + (r + 1) * rowHeight - 1.2;
    for (std::size_t c = 0; c < rows[r].size() && c < columns.size(); ++c) {
      s.Text(x + columns[c], baseline, textHeight, rows[r][c], TAlign::Left, r == 0,
             r == 0 ? kGrey : Qt::black);
    }
    if (r == 0) s.Line(x, y + rowHeight, x + columns.back() + 30, y + rowHeight, 0.2);
  }
}

void PaintQr(TSheetPainter& s, double x, double y, double size, const std::string& text) {
  const std::vector<std::vector<bool>> modules = QrModules(text);
  if (modules.empty()) {
    throw Exception("the inspection sheet's QR code cannot hold its " +
                    std::to_string(text.size()) + " bytes");
  }
  // Four modules of quiet zone round the code.
  const double n = static_cast<double>(modules.size()) + 8;
  const double m = size / n;
  s.Fill(x, y, size, size, Qt::white);
  for (std::size_t r = 0; r < modules.size(); ++r) {
    for (std::size_t c = 0; c < modules[r].size(); ++c) {
      if (modules[r][c]) s.Fill(x + (c + 4) * m, y + (r + 4) * m, m, m, Qt::black);
    }
  }
}

// A compound face's plot: the face in its chord frame, the measured points
// moved back onto it by the placement's inverse and drawn at their foot
// points with their deviations magnified.
void PaintFacePlot(TSheetPainter& s, double x, double y, double w, double h,
                   const TInspectionRecord& r) {
  s.Box(x, y, w, h, 0.2);
  s.Text(x + 2, y + 5, 3.2, "设计面与实测点 / design face and measured points", TAlign::Left, true);
  const TProfile& face = r.design.profile;
  const TChainPoint start = ChordFrame(face).start;
  const std::vector<TChainPoint> ends = WalkChain(face, start);
  // The foot point at a distance along the girth, on an end's tangent beyond it.
  auto at = [&](double along) -> TExtPoint {
    long double rest = along;
    if (rest < 0)
      return ends.front().point +
             rest * TExtPoint{std::cos(ends.front().heading), std::sin(ends.front().heading)};
    for (std::size_t i = 0; i < face.segments.size(); ++i) {
      const long double length = SegmentLength(face.segments[i]);
      if (rest <= length) return PointAlong(face.segments[i], ends[i], rest).point;
      rest -= length;
    }
    return ends.back().point +
           rest * TExtPoint{std::cos(ends.back().heading), std::sin(ends.back().heading)};
  };
  std::vector<TExtPoint> drawn;
  for (std::size_t i = 0; i < face.segments.size(); ++i) {
    const long double length = SegmentLength(face.segments[i]);
    const int steps = face.segments[i].kind == TSegmentKind::Line ? 1 : 60;
    for (int k = 0; k < steps; ++k)
      drawn.push_back(PointAlong(face.segments[i], ends[i], length * k / steps).point);
  }
  drawn.push_back(ends.back().point);
  TExtPoint low = drawn.front(), high = drawn.front();
  for (const TExtPoint& p : drawn) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double innerW = w - 16, innerH = h - 26;
  const double spanW = static_cast<double>(high.x - low.x),
               spanH = static_cast<double>(high.y - low.y);
  const double scale = std::min(innerW / std::max(spanW, 1e-9), innerH / std::max(spanH, 1e-9));
  const double ox = x + w / 2 - scale * static_cast<double>(low.x + high.x) / 2;
  const double oy = y + 12 + innerH / 2 + scale * static_cast<double>(low.y + high.y) / 2;
  auto paper = [&](TExtPoint p) {
    return s.At(ox + scale * static_cast<double>(p.x), oy - scale * static_cast<double>(p.y));
  };
  const auto& dev = r.result.deviation;
  const int magnification =
      dev ? DeviationMagnification(std::fabs(dev->max), scale, std::min(10.0, innerH / 3)) : 1;
  QPainter& p = s.Painter();
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(paper(drawn.front()));
  for (const TExtPoint& q : drawn) path.lineTo(paper(q));
  p.setPen(QPen(Qt::black, 0.5 * s.Dots()));
  p.drawPath(path);
  p.setPen(QPen(kGrey, 0.15 * s.Dots(), Qt::DashLine));
  p.drawLine(paper(ends.front().point), paper(ends.back().point));
  if (dev && dev->placement) {
    const TFacePlacement& m = *dev->placement;
    const long double c = std::cos(m.radians), sn = std::sin(m.radians);
    QPainterPath measured;
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      // The point in the face's frame: the placement undone.
      const long double u = r.points[i].x - m.dx, v = r.points[i].y - m.dy;
      const TExtPoint q{c * u + sn * v, -sn * u + c * v};
      const TExtPoint foot = at(dev->along[i]);
      const TExtPoint shown = foot + static_cast<long double>(magnification) * (q - foot);
      const QColor colour =
          std::fabs(dev->d[i]) == std::fabs(dev->max) ? kFailColour : QColor(0, 70, 160);
      p.setPen(QPen(colour, 0.25 * s.Dots()));
      p.drawLine(paper(foot), paper(shown));
      p.setBrush(colour);
      p.drawEllipse(paper(shown), 0.7 * s.Dots(), 0.7 * s.Dots());
      p.setBrush(Qt::NoBrush);
      if (i == 0) {
        measured.moveTo(paper(shown));
      } else {
        measured.lineTo(paper(shown));
      }
    }
    if (r.kind == TMeasurementKind::Heights) {
      p.setPen(QPen(QColor(0, 70, 160), 0.15 * s.Dots()));
      p.drawPath(measured);
    }
  }
  s.Text(x + 2, y + h - 3, 3,
         "偏差放大 / deviations magnified ×" + std::to_string(magnification) +
             "；粗线为设计面 / thick: design face；点为实测 / dots: measured",
         TAlign::Left, false, kGrey);
}

// The plot: the placed design circle's arc over the measured span and the
// points at their deviations magnified, in the box (x, y, w, h).
void PaintPlot(TSheetPainter& s, double x, double y, double w, double h,
               const TInspectionRecord& r) {
  if (!r.design.IsArc()) {
    PaintFacePlot(s, x, y, w, h, r);
    return;
  }
  s.Box(x, y, w, h, 0.2);
  s.Text(x + 2, y + 5, 3.2, "设计面与实测点 / design face and measured points", TAlign::Left, true);
  const auto& dev = r.result.deviation;
  // The circle the plot is drawn about and the points' directions from it.
  const double cx = dev ? dev->placed.cx : 0, cy = dev ? dev->placed.cy : -r.design.radius;
  const double radius = r.design.radius;
  double middle = std::numbers::pi / 2, half = r.design.radians / 2;
  std::vector<double> angles;
  if (dev && !r.points.empty()) {
    double sx = 0, sy = 0;
    for (const TFitPoint& p : r.points) {
      const double a = std::atan2(p.y - cy, p.x - cx);
      sx += std::cos(a);
      sy += std::sin(a);
      angles.push_back(a);
    }
    middle = std::atan2(sy, sx);
    half = 0;
    for (double& a : angles) {
      a = std::remainder(a - middle, 2 * std::numbers::pi);
      half = std::max(half, std::fabs(a));
    }
    // With heights the whole design face is drawn, else the measured span.
    if (r.kind == TMeasurementKind::Heights) half = std::max(half, r.design.radians / 2);
  }
  // Local frame: u along the chord of the span, v up from it.
  auto local = [&](double angle, double rho) {
    return std::pair{rho * std::sin(angle), rho * std::cos(angle) - radius * std::cos(half)};
  };
  const double spanW = 2 * radius * std::sin(std::min(half, std::numbers::pi / 2));
  const double spanH = radius * (1 - std::cos(half));
  const double innerW = w - 16, innerH = h - 26;
  const double scale = std::min(innerW / std::max(spanW, 1e-9), innerH / std::max(spanH, 1e-9));
  const double ox = x + w / 2, oy = y + h - 12;  // where the span's chord midpoint is drawn
  auto paper = [&](std::pair<double, double> uv) {
    return s.At(ox + uv.first * scale, oy - uv.second * scale);
  };
  const int magnification =
      dev ? DeviationMagnification(std::fabs(dev->max), scale, std::min(10.0, innerH / 3)) : 1;
  QPainter& p = s.Painter();
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  const int steps = 200;
  for (int i = 0; i <= steps; ++i) {
    const double a = -half + 2 * half * i / steps;
    const QPointF q = paper(local(a, radius));
    if (i == 0) {
      arc.moveTo(q);
    } else {
      arc.lineTo(q);
    }
  }
  p.setPen(QPen(Qt::black, 0.5 * s.Dots()));
  p.drawPath(arc);
  // The chord of the drawn span, thin.
  p.setPen(QPen(kGrey, 0.15 * s.Dots(), Qt::DashLine));
  p.drawLine(paper(local(-half, radius)), paper(local(half, radius)));
  if (dev) {
    QPainterPath measured;
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const double d = dev->d[i];
      const QPointF on = paper(local(angles[i], radius));
      const QPointF at = paper(local(angles[i], radius + magnification * d));
      const QColor colour = std::fabs(d) == std::fabs(dev->max) ? kFailColour : QColor(0, 70, 160);
      p.setPen(QPen(colour, 0.25 * s.Dots()));
      p.drawLine(on, at);
      p.setBrush(colour);
      p.drawEllipse(at, 0.7 * s.Dots(), 0.7 * s.Dots());
      p.setBrush(Qt::NoBrush);
      if (i == 0) {
        measured.moveTo(at);
      } else {
        measured.lineTo(at);
      }
    }
    if (r.kind == TMeasurementKind::Heights) {
      p.setPen(QPen(QColor(0, 70, 160), 0.15 * s.Dots()));
      p.drawPath(measured);
    }
  }
  s.Text(x + 2, y + h - 3, 3,
         "偏差放大 / deviations magnified ×" + std::to_string(magnification) +
             "；粗线为设计面 / thick: design face；点为实测 / dots: measured",
         TAlign::Left, false, kGrey);
}

// libqrencode's two functions. A shared libqrencode is bound when the first
// QR code is made: linked, it would be loaded at every start of the window and
// of the command line. A static one is linked in.
struct TQrencode {
  decltype(&QRcode_encodeData) encodeData = nullptr;
  decltype(&QRcode_free) free = nullptr;
};

const TQrencode& Qrencode() {
#ifdef BENTCALC_QRENCODE_LIBRARY
  static const TQrencode functions = [] {
    QLibrary library(QStringLiteral(BENTCALC_QRENCODE_LIBRARY));
    TQrencode bound;
    bound.encodeData =
        reinterpret_cast<decltype(bound.encodeData)>(library.resolve("QRcode_encodeData"));
    bound.free = reinterpret_cast<decltype(bound.free)>(library.resolve("QRcode_free"));
    return bound;
  }();
  if (functions.encodeData == nullptr || functions.free == nullptr)
    throw Exception(BENTCALC_QRENCODE_LIBRARY " cannot be loaded: no QR code");
#else
  static const TQrencode functions{QRcode_encodeData, QRcode_free};
#endif
  return functions;
}

}  // namespace

std::vector<std::vector<bool>> QrModules(const std::string& text) {
  const TQrencode& qrencode = Qrencode();
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      qrencode.encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
      qrencode.free);
  std::vector<std::vector<bool>> modules;
  if (!code) return modules;
  const int n = code->width;
  modules.assign(static_cast<std::size_t>(n), std::vector<bool>(static_cast<std::size_t>(n)));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      modules[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = code->data[r * n + c] & 1;
    }
  }
  return modules;
}

int DeviationMagnification(double maxDeviation, double scale, double limitMm) {
  int best = 1;
  if (!(maxDeviation > 0) || !(scale > 0)) return best;
  for (int decade = 1; decade <= 10000; decade *= 10) {
    for (int step : {1, 2, 5}) {
      const int k = decade * step;
      if (k <= 10000 && maxDeviation * scale * k <= limitMm) best = k;
    }
  }
  return best;
}

// The measured rows' table: the stations with their heights, or the points.
struct TMeasuredTable {
  std::vector<double> columns;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::size_t unlisted = 0;  // points beyond kMaxListedPoints
};

// The most points the sheet lists, as many as a design has stations (about
// 185 pages); a scanner's 100,000 points are in the CSV and the JSON.
constexpr std::size_t kMaxListedPoints = 10001;

TMeasuredTable MeasuredTable(const TInspectionRecord& r) {
  TMeasuredTable t;
  if (r.kind == TMeasurementKind::Heights) {
    t.columns = {0, 28, 62, 96, 132};
    t.header = {"点 / station", "距中点 / from mid", "设计 / design y", "实测 / measured y",
                "偏差 / deviation"};
    for (std::size_t i = 0; i < r.stations.size(); ++i) {
      const TStationRow& st = r.stations[i];
      t.rows.push_back({std::to_string(i + 1), Mm3(st.fromMid), Mm3(st.designY), Mm3(st.measuredY),
                        Mm3(st.deviation)});
    }
  } else if (r.result.deviation) {
    t.columns = {0, 28, 62, 96};
    t.header = {"点 / point", "x", "y", "偏差 / deviation"};
    const std::size_t listed = std::min(r.points.size(), kMaxListedPoints);
    t.unlisted = r.points.size() - listed;
    for (std::size_t i = 0; i < listed; ++i) {
      t.rows.push_back({std::to_string(i + 1), Mm3(r.points[i].x), Mm3(r.points[i].y),
                        Mm3(r.result.deviation->d[i])});
    }
  }
  return t;
}

// The rows from..from+count under the table's header, from y down.
void PaintMeasuredRows(TSheetPainter& s, double y, const TMeasuredTable& t, std::size_t from,
                       std::size_t count) {
  std::vector<std::vector<std::string>> rows{t.header};
  rows.insert(rows.end(), t.rows.begin() + static_cast<std::ptrdiff_t>(from),
              t.rows.begin() + static_cast<std::ptrdiff_t>(from + count));
  PaintTable(s, kMargin, y, t.columns, rows, kRow, 3.1);
}

// How many rows a page after the first holds, below its head and above its
// footer.
std::size_t RowsPerPage() {
  return static_cast<std::size_t>((kFooterY - 6 - kContinuedTop) / kRow) - 1;
}

// Every tolerance the checks used, and the coverage a pass needs, as the
// footer lists them: "吻合度 shape ±1.000 mm，半径 radius ±5.000 mm，…".
std::string ToleranceList(const TInspectionRecord& r) {
  std::string list;
  for (std::size_t i = 0; i < kToleranceCount; ++i) {
    const auto name = static_cast<TToleranceName>(i);
    if (!r.tolerances[name]) continue;
    if (!list.empty()) list += "，";
    list += std::string(CheckCaption(name)) + " ±" + Mm3(*r.tolerances[name]) + " mm";
  }
  const double coverage = r.result.coverage ? r.result.coverage->required
                                            : r.tolerances.coverage.value_or(kDefaultCoverage);
  if (!list.empty()) list += "，";
  return list + "覆盖 coverage ≥ " + Percent(coverage);
}

// The foot of every page: program, date, every tolerance, the page's number.
void PaintFooter(TSheetPainter& s, const TInspectionRecord& r, std::size_t page,
                 std::size_t pages) {
  const std::string number = "第 " + std::to_string(page) + " 页 / 共 " + std::to_string(pages) +
                             " 页 · page " + std::to_string(page) + " of " + std::to_string(pages);
  s.Text(kPageWidth - kMargin, kFooterY, 2.8, number, TAlign::Right, false, kGrey);
  s.Text(kMargin, kFooterY, 2.8, r.program + " · " + OrDash(r.date), TAlign::Left, false, kGrey);
  s.FittedText(kMargin, kFooterY + 4, kPageWidth - 2 * kMargin, 2.8,
               "公差 / tolerances: " + ToleranceList(r), 2, false, kGrey);
}

void PaintInspectionSheet(QPainter& painter, QPagedPaintDevice& device, double dotsPerMm,
                          const TInspectionRecord& r) {
  TSheetPainter s(painter, dotsPerMm);
  const double left = kMargin, right = kPageWidth - kMargin;
  s.Text(left, 24, 7, "弯玻璃检验单", TAlign::Left, true);
  s.Text(left, 31, 4, "Bent glass inspection sheet", TAlign::Left, false, kGrey);
  PaintQr(s, right - kQrSide, kQrTop, kQrSide, InspectionQrText(r));

  // The head: a label and its value a row, the value kept inside its box,
  // short of the QR code beside it; a long value wraps, and the rows below
  // move down.
  std::vector<std::vector<std::string>> info = {
      {"编号 / pane mark", OrDash(EscapeControls(r.id))},
      {"订单 / order", OrDash(EscapeControls(r.order))},
      {"检验员 / inspector", OrDash(EscapeControls(r.inspector))},
      {"日期 / date", OrDash(r.date)},
      {"检验面 / measured face", std::string(FaceCaption(r.face))},
      {"玻璃结构 / build-up", OrDash(BuildUpCaption(r))},
  };
  const std::vector<std::vector<std::string>> design = DesignRows(r);
  info.insert(info.end(), design.begin(), design.end());
  double y = 40;
  for (std::size_t i = 0; i < info.size(); ++i) {
    const double value = left + 45;
    const bool besideQr = y - 4 < kQrTop + kQrSide + 2;
    const double width = (besideQr ? right - kQrSide - 3 : right) - value;
    s.Text(left, y, 3.4, info[i][0], TAlign::Left, false, kGrey);
    const int lines = s.FittedText(value, y, width, 3.8, info[i][1], 3, i == 0);
    y += 5.5 + (lines - 1) * kLineGap * 3.8 * 0.7;
  }

  // The circles.
  const TDesignFace& d = r.design;
  const double degrees = 180 / std::numbers::pi;
  std::vector<std::vector<std::string>> circles = {
      {"", "半径 / radius", "圆心角 / angle", "弦长 / chord", "拱高 / height", "弧长 / girth"}};
  if (d.IsArc()) {
    circles.push_back({"设计 / design", Mm3(d.radius), Mm3(d.radians * degrees) + "°", Mm3(d.chord),
                       Mm3(d.height), Mm3(d.girth)});
  } else {
    circles.push_back({"设计 / design", "-", "-", Mm3(d.chord), Mm3(d.height), Mm3(d.girth)});
  }
  if (const auto& fit = r.result.fit) {
    circles.push_back({"拟合圆 / best fit", Mm3(fit->circle.radius),
                       Mm3(fit->radians * degrees) + "°", Mm3(fit->chord), Mm3(fit->height),
                       Mm3(fit->circle.radius * fit->radians)});
  }
  for (const TSegmentFit& arc : r.result.arcFits) {
    if (circles.size() >= 8) break;  // the rest are in the CSV and JSON
    circles.push_back({"段 / segment " + std::to_string(arc.segment + 1),
                       Mm3(arc.fit.circle.radius) + "（" + Mm3(arc.designRadius) + "）",
                       Mm3(arc.fit.radians * degrees) + "°", Mm3(arc.fit.chord),
                       Mm3(arc.fit.height), Mm3(arc.fit.circle.radius * arc.fit.radians)});
  }
  if (r.tape.chord || r.tape.height || r.tape.girth) {
    circles.push_back(
        {"卷尺 / tape", "-", "-", Mm3(r.tape.chord), Mm3(r.tape.height), Mm3(r.tape.girth)});
  }
  y = std::max(y + 2, 75.0);
  PaintTable(s, left, y, {0, 32, 62, 90, 120, 148}, circles, 5.2, 3.3);
  y += 5.2 * circles.size() + 5;
  if (const auto& dev = r.result.deviation) {
    const std::string largest = "最大偏差 / largest deviation " + Mm3(dev->max) + " mm";
    const std::string line = r.result.fit ? "拟合圆偏离 / off the best fit: RMS " +
                                                Mm3(r.result.fit->rms) + " mm，最大 / largest " +
                                                Mm3(r.result.fit->maxResidual) + " mm；" + largest
                                          : largest;
    s.FittedText(left, y, right - left, 3.3, line, 1);
    y += 4.5;
  }
  if (const auto& coverage = r.result.coverage) {
    s.FittedText(left, y, right - left, 3.3,
                 "覆盖 / coverage " + CoverageText(*coverage) + "，需要 / required " +
                     Percent(coverage->required) +
                     (coverage->complete ? "：完整 complete" : "：不完整 incomplete"),
                 1, false, coverage->complete ? Qt::black : kIncompleteColour);
    y += 4;
  }

  PaintPlot(s, left, y, right - left, 66, r);
  y += 72;

  // The checks and the verdict go at the foot of the page; the stations (or
  // the points) fill what is left above them and go on over further pages.
  std::vector<std::vector<std::string>> checks = {{"检验项 / check", "实测 / measured",
                                                   "设计 / design", "偏差 / deviation",
                                                   "公差 / tolerance", "结果 / result"}};
  for (const TCheck& c : r.result.checks) {
    const bool shape = c.name == TToleranceName::Shape;
    std::string caption = CheckCaption(c.name, r.face);
    if (c.segment) caption += "（段 " + std::to_string(c.segment) + "）";
    checks.push_back({caption, shape ? "-" : Mm3(c.measured), shape ? "-" : Mm3(c.design),
                      Mm3(c.value), "±" + Mm3(c.tolerance), c.pass ? "合格 pass" : "不合格 fail"});
  }
  constexpr double kCheckRow = 5, kVerdictHeight = 22;
  const double verdictY = kFooterY - 4 - kVerdictHeight;
  const double checksY = verdictY - 5 - kCheckRow * checks.size();
  const double tableBottom = checksY - 7;  // room for the note on the pages that follow

  const TMeasuredTable table = MeasuredTable(r);
  const std::size_t total = table.rows.size();
  const std::size_t first = std::min(
      total, tableBottom > y + 2 * kRow ? static_cast<std::size_t>((tableBottom - y) / kRow) - 1
                                        : std::size_t{0});
  const std::size_t perPage = RowsPerPage();
  const std::size_t pages = 1 + (total - first + perPage - 1) / perPage;
  if (total > 0) {
    PaintMeasuredRows(s, y, table, 0, first);
    if (first < total) {
      s.Text(left, y + kRow * (first + 1) + 4, 3,
             "续见第 2 页，共 " + std::to_string(total) + " 行 / continued on page 2, " +
                 std::to_string(total) + " rows in all",
             TAlign::Left, false, kGrey);
    }
  }

  PaintTable(s, left, checksY, {0, 30, 58, 84, 112, 140}, checks, kCheckRow, 3.3);
  if (r.result.verdict == TVerdict::Incomplete && !r.result.shortfalls.empty()) {
    s.FittedText(left, verdictY - 1.5, right - left, 3,
                 ShortfallText(r.result, r.result.shortfalls.front()), 1, false, kIncompleteColour);
  }
  const QColor colour = r.result.verdict == TVerdict::Pass   ? kPassColour
                        : r.result.verdict == TVerdict::Fail ? kFailColour
                                                             : kIncompleteColour;
  s.Painter().setPen(QPen(colour, 0.8 * s.Dots()));
  s.Painter().setBrush(Qt::NoBrush);
  s.Painter().drawRect(QRectF(s.At(left, verdictY), s.At(left + 95, verdictY + 22)));
  s.Text(left + 4, verdictY + 7, 3.4, "结论 / verdict", TAlign::Left, false, kGrey);
  s.Text(left + 47.5, verdictY + 18.5, 11, std::string(VerdictCaption(r.result.verdict)),
         TAlign::Centre, true, colour);
  s.Text(left + 105, verdictY + 8, 3.4, "检验员签字 / signature", TAlign::Left, false, kGrey);
  s.Line(left + 105, verdictY + 20, right, verdictY + 20, 0.2);
  PaintFooter(s, r, 1, pages);

  // The rows that did not fit, under a short head naming the pane.
  std::size_t next = first;
  for (std::size_t page = 2; page <= pages; ++page) {
    if (!device.newPage()) throw Exception("Qt could not start page " + std::to_string(page));
    s.Text(left, 22, 5, "弯玻璃检验单（续）/ inspection sheet, continued", TAlign::Left, true);
    s.FittedText(left, 29, right - left, 3.4,
                 "编号 / pane mark " + OrDash(EscapeControls(r.id)) + " · 订单 / order " +
                     OrDash(EscapeControls(r.order)) + " · 结论 / verdict " +
                     std::string(VerdictCaption(r.result.verdict)),
                 1, false, kGrey);
    const std::size_t count = std::min(perPage, total - next);
    PaintMeasuredRows(s, kContinuedTop, table, next, count);
    next += count;
    if (page == pages && table.unlisted > 0) {
      const std::string more = std::to_string(table.unlisted);
      s.Text(left, kContinuedTop + kRow * (count + 1) + 4, 3,
             "另有 " + more + " 点见 CSV/JSON / " + more + " more points in the CSV or JSON",
             TAlign::Left, false, kGrey);
    }
    PaintFooter(s, r, page, pages);
  }
}

std::string InspectionPdf(const TInspectionRecord& record) {
  EnsureGuiApplication();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setCreator("bentcalc");
    writer.setTitle("inspection sheet");
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception("Qt could not paint the PDF");
    painter.setRenderHint(QPainter::Antialiasing);
    PaintInspectionSheet(painter, writer, 1200 / 25.4, record);
    if (!painter.end()) throw Exception("Qt could not paint the PDF");
  }
  const QByteArray& bytes = buffer.data();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
