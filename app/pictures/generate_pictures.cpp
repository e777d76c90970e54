// Draws the window's three pictures and the desktop icons, and writes them into
// the folder given on the command line (the committed copies live next to this
// file):
//   chat_bubble.bmp  45 x 50, 24-bit BMP: a speech bubble, the support chat link
//   globe.jpg        33 x 34, baseline JPEG, three components: a globe, the web link
//   glass_pane.ico   32 x 32, 32-bit icon with alpha: a blue glass pane with window bars
//   glass_pane_N.png the same pane drawn at N x N for N in kIconSizes, RGBA PNG
//   glass_pane.svg   the same pane as a scalable picture
// Run: bentcalc_pictures app/pictures
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>

namespace {

// The window's face colour, so the opaque pictures blend into it.
const QColor kFace(0xF0, 0xF0, 0xF0);

// Both link pictures are shown stretched into 33 x 33: they are drawn on a
// square design grid and scaled unevenly, so that they look round once shown.
void ScaleToSquareDesign(QPainter& p, const QSize& size, qreal design) {
  p.scale(size.width() / design, size.height() / design);
}

QImage ChatBubble() {
  const QSize size(45, 50);
  QImage image(size, QImage::Format_RGB32);
  image.fill(kFace);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  ScaleToSquareDesign(p, size, 45);

  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(3, 5, 39, 28), 12, 12);
  QPainterPath tail;
  tail.moveTo(11, 29);
  tail.lineTo(7, 41);
  tail.lineTo(21, 31);
  tail.closeSubpath();
  bubble = bubble.united(tail);

  QLinearGradient fill(0, 5, 0, 41);
  fill.setColorAt(0, QColor(0x7F, 0xD3, 0x5B));
  fill.setColorAt(1, QColor(0x2E, 0x9A, 0x2A));
  p.setPen(QPen(QColor(0x1F, 0x6E, 0x1D), 1.6));
  p.setBrush(fill);
  p.drawPath(bubble);

  // A soft highlight across the top of the bubble.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawRoundedRect(QRectF(7, 7.5, 31, 9), 5, 5);

  // Three dots: someone is typing.
  p.setBrush(Qt::white);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(13.5 + 9 * i, 20), 3.2, 3.2);
  return image;
}

QImage Globe() {
  const QSize size(33, 34);
  QImage image(size, QImage::Format_RGB32);
  image.fill(kFace);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  ScaleToSquareDesign(p, size, 33);

  const QPointF centre(16.5, 16.5);
  const qreal radius = 14.5;
  QRadialGradient sea(QPointF(12, 11), 20);
  sea.setColorAt(0, QColor(0x9A, 0xD8, 0xFF));
  sea.setColorAt(0.55, QColor(0x2F, 0x8C, 0xE0));
  sea.setColorAt(1, QColor(0x0B, 0x3F, 0x8C));
  p.setPen(Qt::NoPen);
  p.setBrush(sea);
  p.drawEllipse(centre, radius, radius);

  // Two made-up land masses, clipped to the sphere.
  QPainterPath sphere;
  sphere.addEllipse(centre, radius, radius);
  p.setClipPath(sphere);
  p.setBrush(QColor(0x4C, 0xB0, 0x3C));
  QPainterPath land;
  land.moveTo(6, 8);
  land.cubicTo(11, 4, 17, 6, 16, 11);
  land.cubicTo(15, 15, 10, 14, 11, 19);
  land.cubicTo(12, 24, 6, 24, 3, 18);
  land.closeSubpath();
  land.moveTo(20, 15);
  land.cubicTo(25, 12, 31, 16, 29, 22);
  land.cubicTo(27, 28, 21, 30, 20, 25);
  land.cubicTo(19, 21, 17, 18, 20, 15);
  land.closeSubpath();
  p.drawPath(land);

  // Parallels and meridians.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 150), 0.9));
  for (qreal dy : {-7.5, 0.0, 7.5}) {
    const qreal half = std::sqrt(radius * radius - dy * dy);
    p.drawLine(QPointF(centre.x() - half, centre.y() + dy),
               QPointF(centre.x() + half, centre.y() + dy));
  }
  for (qreal rx : {5.0, 10.5}) p.drawEllipse(centre, rx, radius);
  p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
  p.setClipping(false);

  p.setPen(QPen(QColor(0x08, 0x2E, 0x66), 1.2));
  p.drawEllipse(centre, radius, radius);
  return image;
}

// The pane's design grid: every size is drawn from it, none scaled from pixels.
constexpr int kPaneDesign = 32;
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Paints the glass pane on the kPaneDesign square grid.
void PaintGlassPane(QPainter& p) {
  // The frame.
  const QRectF outer(2.5, 2.5, 27, 27);
  QLinearGradient frame(0, 2, 0, 30);
  frame.setColorAt(0, QColor(0x4F, 0x6F, 0x9A));
  frame.setColorAt(1, QColor(0x24, 0x3B, 0x5E));
  p.setPen(QPen(QColor(0x1A, 0x2B, 0x45), 1));
  p.setBrush(frame);
  p.drawRoundedRect(outer, 2, 2);

  // The glass: translucent blue, lighter towards the top left.
  const QRectF glass(5, 5, 22, 22);
  QLinearGradient tint(glass.topLeft(), glass.bottomRight());
  tint.setColorAt(0, QColor(0xC8, 0xEC, 0xFF, 235));
  tint.setColorAt(0.5, QColor(0x5C, 0xB4, 0xF0, 200));
  tint.setColorAt(1, QColor(0x1F, 0x78, 0xD0, 215));
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawRect(glass);

  // Glare streaks across the glass.
  p.setClipRect(glass);
  p.setBrush(QColor(255, 255, 255, 110));
  QPainterPath glare;
  glare.moveTo(5, 16);
  glare.lineTo(16, 5);
  glare.lineTo(21, 5);
  glare.lineTo(5, 21);
  glare.closeSubpath();
  glare.moveTo(12, 27);
  glare.lineTo(27, 12);
  glare.lineTo(27, 14.5);
  glare.lineTo(14.5, 27);
  glare.closeSubpath();
  p.drawPath(glare);
  p.setClipping(false);

  // The window bars: a cross that divides the pane into four lights.
  p.setBrush(frame);
  p.drawRect(QRectF(14.75, 5, 2.5, 22));
  p.drawRect(QRectF(5, 14.75, 22, 2.5));
}

QImage GlassPane(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(qreal(size) / kPaneDesign, qreal(size) / kPaneDesign);
  PaintGlassPane(p);
  return image;
}

// The SVG engine writes the painter's font on every group (here none, with an
// invalid size) and a group for each state change, drawn or not: both go.
bool TidySvg(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QString svg = QString::fromUtf8(file.readAll());
  file.close();
  svg.remove(
      QRegularExpression(QStringLiteral("\\s*font-family=\"[^\"]*\" font-size=\"-1\"[^>]*")));
  svg.remove(QRegularExpression(QStringLiteral("<g [^>]*>\\s*</g>\\s*")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(svg.toUtf8()) >= 0;
}

bool WriteGlassPaneSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kPaneDesign, kPaneDesign));
  svg.setViewBox(QRect(0, 0, kPaneDesign, kPaneDesign));
  svg.setTitle(QStringLiteral("bentcalc"));
  svg.setDescription(QStringLiteral("A blue glass pane with window bars"));
  QPainter p;
  if (!p.begin(&svg)) {
    std::fprintf(stderr, "bentcalc_pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  p.setRenderHint(QPainter::Antialiasing);
  PaintGlassPane(p);
  if (!p.end()) return false;
  return TidySvg(path);
}

bool Write(const QImage& image, const QString& path, const char* format) {
  QImageWriter writer(path, format);
  if (QByteArray(format) == "jpeg") {
    writer.setQuality(92);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
  }
  if (!writer.write(image)) {
    std::fprintf(stderr, "bentcalc_pictures: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bentcalc_pictures <output folder>\n");
    return 64;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  bool ok = Write(ChatBubble(), out.filePath("chat_bubble.bmp"), "bmp");
  ok = Write(Globe(), out.filePath("globe.jpg"), "jpeg") && ok;
  ok = Write(GlassPane(kPaneDesign), out.filePath("glass_pane.ico"), "ico") && ok;
  for (const int size : kIconSizes)
    ok = Write(GlassPane(size), out.filePath(QStringLiteral("glass_pane_%1.png").arg(size)),
               "png") &&
         ok;
  ok = WriteGlassPaneSvg(out.filePath("glass_pane.svg")) && ok;
  return ok ? 0 : 1;
}
