#include "app/sheet_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/pdf/template_paint.h"

namespace {

constexpr double kFitMargin = 0.92;  // of the widget, around the fitted drawing
constexpr double kMinZoom = 0.05;    // of the fitted scale
constexpr double kMaxScale = 200;    // pixels per mm

// Texts less tall than this many device pixels are not painted: a smudge
// that nobody reads, and at the most stations the most of a frame's time.
constexpr double kMinTextPixels = 1;

}  // namespace

TDisplayList PreviewItems(const TDisplayList& list, double scale, const TBox& window) {
  TDisplayList shown;
  shown.arcs = list.arcs;
  shown.rects = list.rects;
  auto outside = [&window](double left, double bottom, double right, double top) {
    return right < window.left || left > window.right || top < window.bottom || bottom > window.top;
  };
  auto near = [scale](TPoint a, TPoint b) {
    return std::fabs(a.x - b.x) * scale < 1 && std::fabs(a.y - b.y) * scale < 1;
  };
  // The index in shown.lines of the last line kept on each layer.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::size_t, static_cast<std::size_t>(TLayer::Frame) + 1> last;
  last.fill(kNone);
  std::array<double, static_cast<std::size_t>(TLayer::Frame) + 1> lastColumn{};
  for (const TLineItem& line : list.lines) {
    const double low = std::min(line.from.y, line.to.y), high = std::max(line.from.y, line.to.y);
    if (outside(std::min(line.from.x, line.to.x), low, std::max(line.from.x, line.to.x), high))
      continue;
    const auto layer = static_cast<std::size_t>(line.layer);
    TLineItem* before = last[layer] == kNone ? nullptr : &shown.lines[last[layer]];
    if (line.from.x == line.to.x) {
      const double column = std::floor((line.from.x - window.left) * scale);
      if (before != nullptr && before->dashed == line.dashed && before->from.x == before->to.x &&
          lastColumn[layer] == column) {
        // Lines at fractions of a pixel would paint bands of the pixel grid.
        before->from = {window.left + (column + 0.5) / scale, std::min(before->from.y, low)};
        before->to = {before->from.x, std::max(before->to.y, high)};
        continue;
      }
      last[layer] = shown.lines.size();
      lastColumn[layer] = column;
      shown.lines.push_back({line.layer, {line.from.x, low}, {line.from.x, high}, line.dashed});
      continue;
    }
    if (before != nullptr && before->dashed == line.dashed && near(before->from, line.from) &&
        near(before->to, line.to))
      continue;
    last[layer] = shown.lines.size();
    shown.lines.push_back(line);
  }
  for (const TTextItem& text : list.texts) {
    if (text.height * scale < kMinTextPixels) continue;
    // Within its length of its anchor whichever way it turns; a byte of
    // UTF-8 counted as a character's width, which is more than it takes.
    const double reach = text.height * (static_cast<double>(text.text.size()) + 1);
    if (outside(text.at.x - reach, text.at.y - reach, text.at.x + reach, text.at.y + reach))
      continue;
    shown.texts.push_back(text);
  }
  return shown;
}

TSheetPreview::TSheetPreview(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 160);
  setCursor(Qt::OpenHandCursor);
}

void TSheetPreview::SetDrawing(std::optional<TTemplateDrawing> drawing) {
  drawing_ = std::move(drawing);
  shownFor_.reset();
  Fit();
}

void TSheetPreview::SetUnderlay(std::vector<std::vector<TPoint>> underlay) {
  underlay_ = std::move(underlay);
  update();
}

void TSheetPreview::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  update();
}

const TDisplayList& TSheetPreview::Shown() {
  const QPointF a = ToDrawing(QPointF(0, height())), b = ToDrawing(QPointF(width(), 0));
  const TBox window{a.x(), a.y(), b.x(), b.y()};
  if (!shownFor_ || shownFor_->left != window.left || shownFor_->bottom != window.bottom ||
      shownFor_->right != window.right || shownFor_->top != window.top) {
    shown_ = PreviewItems(drawing_->curve, scale_, window);
    shownFor_ = window;
  }
  return shown_;
}

std::size_t TSheetPreview::PaintedLines() {
  return drawing_ ? Shown().lines.size() : 0;
}

std::size_t TSheetPreview::PaintedTexts() {
  return drawing_ ? Shown().texts.size() : 0;
}

double TSheetPreview::FitScale() const {
  if (!drawing_ || drawing_->extent.Width() <= 0 || drawing_->extent.Height() <= 0) return 1;
  return kFitMargin *
         std::min(width() / drawing_->extent.Width(), height() / drawing_->extent.Height());
}

void TSheetPreview::Fit() {
  fitted_ = true;
  scale_ = FitScale();
  if (drawing_) {
    const TBox& e = drawing_->extent;
    centre_ = {(e.left + e.right) / 2, (e.bottom + e.top) / 2};
  }
  update();
}

double TSheetPreview::ScreenPixelsPerMm() const {
  const QScreen* s = screen();
  const double dpi = s != nullptr && s->physicalDotsPerInch() > 0 ? s->physicalDotsPerInch() : 96;
  return dpi / kMmPerInch;
}

void TSheetPreview::ShowTrueSize() {
  fitted_ = false;
  scale_ = ScreenPixelsPerMm();
  update();
}

QPointF TSheetPreview::ToDrawing(QPointF p) const {
  return {centre_.x + (p.x() - width() / 2.0) / scale_,
          centre_.y - (p.y() - height() / 2.0) / scale_};
}

void TSheetPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!drawing_) return;
  try {
    painter.setRenderHint(QPainter::Antialiasing);
    TPaintMapping mapping;
    mapping.scale = scale_;
    mapping.x0 = width() / 2.0 - centre_.x * scale_;
    mapping.y0 = height() / 2.0 + centre_.y * scale_;
    mapping.minPen = 1;
    if (!underlay_.empty()) {
      // A wide pale band: the template's face, drawn over it, stays readable,
      // and where they part the band shows by how much.
      QPen pen(QColor(40, 120, 230, 80), 7);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      painter.setPen(pen);
      for (const std::vector<TPoint>& line : underlay_) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(line.size()));
        for (const TPoint& p : line)
          polygon << QPointF(mapping.x0 + p.x * scale_, mapping.y0 - p.y * scale_);
        painter.drawPolyline(polygon);
      }
    }
    Paint(painter, Shown(), mapping);
    if (stale_) {
      // Washed out, and said so in its corner.
      painter.fillRect(rect(), QColor(255, 255, 255, 160));
      painter.setPen(QColor(192, 0, 0));
      painter.drawText(rect().adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromUtf8("上次有效的样板 / last good template"));
    }
  } catch (...) {
    // Nothing may leave a paint event (no memory for the drawing): left blank.
    painter.fillRect(rect(), Qt::white);
  }
}

void TSheetPreview::resizeEvent(QResizeEvent* event) {
  if (fitted_) Fit();
  QWidget::resizeEvent(event);
}

void TSheetPreview::wheelEvent(QWheelEvent* event) {
  if (!drawing_) return;
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const QPointF at = event->position();
  const QPointF before = ToDrawing(at);
  scale_ = std::clamp(scale_ * std::pow(1.25, steps), FitScale() * kMinZoom, kMaxScale);
  fitted_ = false;
  // Keep the point under the pointer where it was.
  const QPointF after = ToDrawing(at);
  centre_.x += before.x() - after.x();
  centre_.y += before.y() - after.y();
  update();
  event->accept();
}

void TSheetPreview::mousePressEvent(QMouseEvent* event) {
  dragFrom_ = event->position();
}

void TSheetPreview::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !drawing_) return;
  const QPointF d = event->position() - dragFrom_;
  dragFrom_ = event->position();
  centre_.x -= d.x() / scale_;
  centre_.y += d.y() / scale_;
  fitted_ = false;
  update();
}
