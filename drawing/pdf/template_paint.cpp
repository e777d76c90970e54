/*
 * Turns display lists in page millimetres into QPainter calls, and those into PDFs. PageMapping
 * converts mm with y upwards into device units with y downwards. Paint draws a list's rectangles,
 * then lines, then arcs, then texts, so texts lie over the rest. PaintPage clips a page's drawing
 * but not its furniture. TemplatePdf makes sure a QGuiApplication exists, checks the font against
 * the curve's and first page's labels, paints every page into an in-memory QPdfWriter, then
 * appends an incremental update so print dialogs default to 100 %. Texts are measured and drawn at
 * one pixel size and then scaled, so TemplateTextWidth agrees with Paint.
 */
#include "drawing/pdf/template_paint.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string_view>

#include "calc/errors.h"
#include "common/text_util.h"
#include "drawing/pdf/platform_fonts.h"
#include "drawing/template_file.h"

namespace {

// Texts are laid out at this pixel size and scaled to their size in mm.
constexpr int kFontPixels = 100;

// Flips y, since page y grows upwards and device y downwards: with scale 10 and y0 2970 (a 297 mm
// page), the point (15, 282) maps to (150, 150).
QPointF Map(const TPaintMapping& m, TPoint p) {
  return {m.x0 + p.x * m.scale, m.y0 - p.y * m.scale};
}

QPen Pen(TLayer layer, const TPaintMapping& m, bool dashed) {
  const QColor colour = layer == TLayer::Ordinates ? QColor(0, 96, 176)
                        : layer == TLayer::Chord   ? QColor(48, 48, 48)
                                                   : QColor(Qt::black);
  const double width = PenWidth(layer);
  QPen pen(colour, std::max(width * m.scale, m.minPen), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (dashed) {
    // Round caps would lengthen each dash by half a pen width at both ends and eat into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    // QPen's dash pattern is in pen widths, so dividing by the layer's width gives 3 mm dashes and
    // 1.5 mm gaps while the pen is at its true width.
    pen.setDashPattern({3 / width, 1.5 / width});
  }
  return pen;
}

// The arc as cubic Béziers of at most 10 degrees: control points at
// 4/3 tan(a/4) of the radius along the tangents.
QPainterPath ArcPath(const TArcItem& arc, const TPaintMapping& m) {
  // A nearly flat arc is drawn as one cubic between its stored ends, with controls from
  // FlatArcControls, instead of from its centre and angles.
  if (NearlyFlat(arc)) {
    const auto [c1, c2] = FlatArcControls(*arc.ends);
    QPainterPath path(Map(m, arc.ends->start));
    path.cubicTo(Map(m, c1), Map(m, c2), Map(m, arc.ends->end));
    return path;
  }
  const double sweep = (arc.endDegrees - arc.startDegrees) * std::numbers::pi / 180;
  // Pieces of at most 10 degrees, at least one even for a zero sweep: a 25 degree sweep gives
  // ceil(2.5) = 3 pieces of about 8.33 degrees.
  const int parts =
      std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (10 * std::numbers::pi / 180))));
  const double step = sweep / parts;
  // For a 10 degree step k is about 0.0582; a negative (clockwise) step gives a negative k, so the
  // controls still point along the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const auto at = [&](double a, double along) {
    // The point at angle a, moved along the tangent by along * radius.
    return Map(m, {arc.centre.x + arc.radius * (std::cos(a) - along * std::sin(a)),
                   arc.centre.y + arc.radius * (std::sin(a) + along * std::cos(a))});
  };
  const double a0 = arc.startDegrees * std::numbers::pi / 180;
  QPainterPath path(at(a0, 0));
  for (int i = 0; i < parts; ++i) {
    const double from = a0 + i * step, to = from + step;
    // The first control leaves the start along its tangent, the second comes back from the end
    // against its tangent, each k times the radius away.
    path.cubicTo(at(from, k), at(to, -k), at(to, 0));
  }
  return path;
}

// The number after key in text (from its last occurrence), or -1.
long long NumberAfter(std::string_view text, std::string_view key) {
  const std::size_t at = text.rfind(key);
  if (at == std::string_view::npos) return -1;
  std::size_t i = at + key.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
  // Stays -1 when no digit follows the key, so a missing key and a missing number look the same to
  // the caller.
  long long value = -1;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    // For "/Size 42": 4, then 4 * 10 + 2 = 42.
    value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
  }
  return value;
}

// Tells a reader's print dialog to print at 100 % (PrintScaling /None), by an
// incremental update that restates the catalog with that viewer preference.
// A PDF laid out otherwise than Qt's is returned as it is.
std::string PrintAtActualSize(std::string pdf) {
  // The last trailer is the one a reader starts from; all keys are read from that part of the file
  // only.
  const std::size_t trailer = pdf.rfind("trailer");
  if (trailer == std::string::npos) return pdf;
  const std::string_view tail = std::string_view(pdf).substr(trailer);
  const long long root = NumberAfter(tail, "/Root");
  const long long size = NumberAfter(tail, "/Size");
  const long long info = NumberAfter(tail, "/Info");
  const long long previous = NumberAfter(tail, "startxref");
  // Without /Root, /Size or startxref there is nothing to chain an update to; /Info is optional.
  if (root < 0 || size < 0 || previous < 0) return pdf;
  // Appended in turn: GCC 12 at -O3 takes "\n" + std::string for an
  // overlapping copy (-Wrestrict).
  std::string head = "\n";
  head.append(std::to_string(root)).append(" 0 obj\n<<");
  // The leading newline keeps "13 0 obj" from matching when root is 3.
  const std::size_t object = pdf.find(head);
  if (object == std::string::npos) return pdf;
  const std::size_t open = object + head.size();
  // The body between "<<" and the first ">>\nendobj" after it is copied as it is into the new
  // catalog.
  const std::size_t close = pdf.find(">>\nendobj", open);
  if (close == std::string::npos) return pdf;
  const std::string catalog = pdf.substr(open, close - open);
  // A catalog that already has viewer preferences is left unchanged rather than given a second
  // entry.
  if (catalog.find("/ViewerPreferences") != std::string::npos) return pdf;

  if (!pdf.ends_with('\n')) pdf += '\n';
  const std::size_t offset = pdf.size();
  // Same object number and generation 0: in an incremental update the later definition replaces
  // the earlier catalog.
  pdf += std::to_string(root) + " 0 obj\n<<" + catalog +
         "/ViewerPreferences << /PrintScaling /None >>\n>>\nendobj\n";
  const std::size_t xref = pdf.size();
  char entry[32];
  // An xref entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, "n", then a space
  // and a newline.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
  // A subsection of a single entry, for object root only.
  pdf += "xref\n" + std::to_string(root) + " 1\n" + entry;
  // /Prev links to the earlier xref so every other object is still found; /Size is kept because no
  // object number was added.
  pdf += "trailer\n<<\n/Size " + std::to_string(size) + "\n/Root " + std::to_string(root) +
         " 0 R\n" + (info >= 0 ? "/Info " + std::to_string(info) + " 0 R\n" : "") + "/Prev " +
         std::to_string(previous) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

TPaintMapping PageMapping(const QPaintDevice& device, double heightMm) {
  // logicalDpiX is device units per inch: a device at 1200 dpi gives 1200 / 25.4, about 47.24
  // units per mm.
  const double scale = device.logicalDpiX() / 25.4;
  // y0 is the page height, so page y = heightMm lands on device y 0, the top edge.
  return {scale, 0, heightMm * scale};
}

void Paint(QPainter& painter, const TDisplayList& list, const TPaintMapping& m) {
  // Paired with the restore at the end, so the caller's pen, brush, font and hints come back
  // unchanged.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const TRectItem& r : list.rects) {
    // The top corner is passed first, so the QRectF's top-left is the upper corner on paper.
    const QRectF box(Map(m, {r.box.left, r.box.top}), Map(m, {r.box.right, r.box.bottom}));
    if (r.filled) {
      // grey from 0..1 to 0..255: 0.9 gives lround(229.5) = 230.
      const int g = static_cast<int>(std::lround(r.grey * 255));
      painter.fillRect(box, QColor(g, g, g));
    } else {
      painter.setPen(Pen(r.layer, m, false));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(box);
    }
  }
  for (const TLineItem& l : list.lines) {
    painter.setPen(Pen(l.layer, m, l.dashed));
    painter.drawLine(Map(m, l.from), Map(m, l.to));
  }
  painter.setBrush(Qt::NoBrush);
  for (const TArcItem& arc : list.arcs) {
    painter.setPen(Pen(arc.layer, m, false));
    painter.drawPath(ArcPath(arc, m));
  }
  // The same family, pixel size and hinting as TemplateTextWidth, so measured widths match what is
  // drawn.
  QFont font(kTemplateFontFamily);
  font.setPixelSize(kFontPixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (const TTextItem& t : list.texts) {
    const QString text = QString::fromUtf8(t.text.data(), static_cast<qsizetype>(t.text.size()));
    const double advance = metrics.horizontalAdvance(text);
    // The fraction of the advance to move left, so the anchor is the start, middle or end of the
    // baseline.
    const double shift = t.align == THAlign::Left ? 0 : t.align == THAlign::Centre ? 0.5 : 1;
    painter.save();
    painter.translate(Map(m, t.at));
    // Angles are anticlockwise on the page; with device y downwards Qt's rotation turns the other
    // way.
    painter.rotate(-t.angle);
    // From 100-pixel glyphs to the height in device units: 3 mm at 47.24 units per mm gives k of
    // about 1.417.
    const double k = t.height * m.scale / kFontPixels;
    painter.scale(k, k);
    painter.drawText(QPointF(-shift * advance, 0), text);
    painter.restore();
  }
  painter.restore();
}

void PaintPage(QPainter& painter, const TPage& page, const TPaintMapping& m) {
  painter.save();
  // The clip is dropped by the restore before the furniture is painted.
  painter.setClipRect(
      QRectF(Map(m, {page.clip.left, page.clip.top}), Map(m, {page.clip.right, page.clip.bottom})));
  Paint(painter, page.drawing, m);
  painter.restore();
  Paint(painter, page.furniture, m);
}

bool PaintTemplatePages(QPagedPaintDevice& device, const TTemplateDrawing& drawing,
                        const TPagePlan& plan) {
  // The plan's exact size in mm; ExactMatch keeps Qt from snapping it to a nearby standard size.
  QPageLayout layout(QPageSize(QSizeF(plan.pageWidth, plan.pageHeight), QPageSize::Millimeter,
                               QString::fromStdString(plan.paper), QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  // Painting coordinates start at the paper's corner, not inside margins.
  layout.setMode(QPageLayout::FullPageMode);
  device.setPageLayout(layout);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const TPaintMapping mapping = PageMapping(device, plan.pageHeight);
  for (std::size_t i = 0; i < plan.pages.size(); ++i) {
    if (i > 0) device.newPage();
    PaintPage(painter, LayOutPage(drawing, plan, i), mapping);
  }
  return painter.end();
}

void EnsureGuiApplication() {
  // An existing application (the window program's) is used as it is; a second call also returns
  // here.
  if (QGuiApplication::instance() != nullptr) return;
  // A command-line program paints no window: never ask for a display, and
  // keep Qt's notes on its set-up (no runtime folder, ...) off the program's
  // standard error.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before the QGuiApplication is made, as UsePlatformFonts needs.
  UsePlatformFonts();
  // Only critical and fatal messages reach standard error; debug, info and warning ones are
  // dropped.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::fprintf(stderr, "bentcalc-cli: %s\n", message.toLocal8Bit().constData());
    }
  });
  // Static, because QGuiApplication keeps argc and argv for its whole life, and the application is
  // never deleted.
  static int argc = 1;
  static char name[] = "bentcalc-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

namespace {}  // namespace

void CheckTemplateFont(const std::vector<std::string>& texts);

namespace {

// The template's font's check of a drawing: the curve's texts and the first
// page's furniture (the title block; the other pages' repeat its kinds).
void CheckFont(const TTemplateDrawing& drawing, const TPagePlan& plan) {
  std::vector<std::string> texts;
  for (const TTextItem& t : drawing.curve.texts) texts.push_back(t.text);
  // LayOutPage for index 0 needs a page; TemplatePdf calls this only when the plan has pages.
  const TPage first = LayOutPage(drawing, plan, 0);
  for (const TTextItem& t : first.furniture.texts) texts.push_back(t.text);
  CheckTemplateFont(texts);
}

}  // namespace

// Every character in the template's own font: Qt would set a missing one in
// a box, or in a stand-in font that is not embedded as said.
void CheckTemplateFont(const std::vector<std::string>& texts) {
  QFont font(kTemplateFontFamily);
  font.setPixelSize(kFontPixels);
  const QRawFont raw = QRawFont::fromFont(font);
  const std::string family = kTemplateFontFamily;
  // When the family is not installed Qt resolves another font, which the family-name comparison
  // catches.
  if (!raw.isValid() || raw.familyName() != QString::fromUtf8(family)) {
    throw ETemplateFile(ETemplateFile::TKind::NoFont,
                        "the font " + family +
                            " is not installed (Debian: fonts-wqy-microhei); the labels would "
                            "not print");
  }
  // A set, so each character is counted once and listed in code point order.
  std::set<char32_t> missing;
  for (const std::string& t : texts) {
    for (const char32_t c :
         QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUcs4()) {
      // Spaces and control codes below it need no glyph.
      if (c > ' ' && !raw.supportsCharacter(c)) missing.insert(c);
    }
  }
  if (missing.empty()) return;
  std::string list;
  for (const char32_t c : missing) {
    char code[16];
    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
    list += code;
    // The list stops after about nine four-digit entries of 7 characters each, while the count
    // still gives the total.
    if (list.size() > 60) break;
  }
  throw ETemplateFile(ETemplateFile::TKind::NoFont, "the font " + family + " lacks " +
                                                        std::to_string(missing.size()) +
                                                        " characters of the labels:" + list);
}

double TemplateTextWidth(const std::string& text, double height) {
  QFont font(kTemplateFontFamily);
  font.setPixelSize(kFontPixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // An advance of 250 pixels at a 3 mm height gives 250 * 3 / 100 = 7.5 mm.
  return QFontMetricsF(font).horizontalAdvance(q) * height / kFontPixels;
}

std::string PdfPrintingAtActualSize(std::string pdf) {
  // SheetPaperPdf's output gets the same viewer preference through this.
  return PrintAtActualSize(std::move(pdf));
}

std::string TemplatePdf(const TTemplateDrawing& drawing, const TPagePlan& plan) {
  EnsureGuiApplication();
  // With no pages nothing is laid out, and no font check is made.
  if (!plan.pages.empty()) CheckFont(drawing, plan);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // 1200 dpi makes a device unit about 0.021 mm.
    writer.setResolution(1200);
    writer.setCreator("bentcalc");
    writer.setTitle("1:1 template");
    if (!PaintTemplatePages(writer, drawing, plan)) {
      throw Exception("Qt could not paint the PDF");
    }
  }
  const QByteArray& bytes = buffer.data();
  // A PDF that PrintAtActualSize cannot parse comes back unchanged.
  return PrintAtActualSize(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
