#pragma once

#include <QPointF>
#include <QWidget>
#include <optional>

#include "drawing/template_drawing.h"

// The 1:1 template's curve on screen: fitted to the widget at first, zoomed
// by the wheel about the pointer, dragged with the left button, and at true
// size (the screen's physical resolution) on request. Only what reaches into
// the widget is painted, lines that would land within a pixel of the one
// before once, texts under a pixel tall not at all: thousands of ordinates
// cost a frame no more than a few hundred.
class TSheetPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TSheetPreview(QWidget* parent = nullptr);

  // Shows drawing, fitted; none for an empty preview.
  void SetDrawing(std::optional<TTemplateDrawing> drawing);
  // The whole drawing in the widget.
  void Fit();
  // One millimetre of the drawing is one millimetre of the screen.
  void ShowTrueSize();
  // Device pixels per drawing millimetre.
  double Scale() const { return scale_; }
  // The screen's physical pixels per mm, as ShowTrueSize uses them.
  double ScreenPixelsPerMm() const;
  // Greyed with a note that the drawing is the last good one, not the inputs'.
  void SetStale(bool stale);
  bool Stale() const { return stale_; }
  // The lines and texts of the drawing's curve painted as it is shown now.
  std::size_t PaintedLines();
  std::size_t PaintedTexts();

  QSize sizeHint() const override { return {420, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  double FitScale() const;
  QPointF ToDrawing(QPointF widgetPoint) const;
  // The curve as painted in the widget's window on the drawing, made again
  // when the window moved.
  const TDisplayList& Shown();

  std::optional<TTemplateDrawing> drawing_;
  TDisplayList shown_;
  std::optional<TBox> shownFor_;  // the window shown_ was made for
  bool stale_ = false;
  double scale_ = 1;
  TPoint centre_;  // the drawing's point at the widget's centre
  bool fitted_ = true;
  QPointF dragFrom_;
};
