#include "app/sheet_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "drawing/pdf/template_paint.h"

namespace {

constexpr double kFitMargin = 0.92;  // of the widget, around the fitted drawing
constexpr double kMinZoom = 0.05;    // of the fitted scale
constexpr double kMaxScale = 200;    // pixels per mm

}  // namespace

TSheetPreview::TSheetPreview(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 160);
  setCursor(Qt::OpenHandCursor);
}

void TSheetPreview::SetDrawing(std::optional<TTemplateDrawing> drawing) {
  drawing_ = std::move(drawing);
  Fit();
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
  painter.setRenderHint(QPainter::Antialiasing);
  TPaintMapping mapping;
  mapping.scale = scale_;
  mapping.x0 = width() / 2.0 - centre_.x * scale_;
  mapping.y0 = height() / 2.0 + centre_.y * scale_;
  mapping.minPen = 1;
  Paint(painter, drawing_->curve, mapping);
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
