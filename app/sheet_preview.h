#pragma once

#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

#include "drawing/template_drawing.h"

// What of a display list the preview paints at scale (device pixels per mm)
// in window (the widget's area, in mm): the lines and texts that reach into
// the window, texts at least a pixel tall, and lines the eye cannot tell
// apart once. Vertical lines (ordinates) of a layer that fall one after the
// other in one pixel column are painted as one line in the middle of the
// column, as long as they all are, so that thousands of them paint as the
// solid band all of them would; any other line is left out when both of its
// ends lie within a pixel of those of the last one kept on its layer.
TDisplayList PreviewItems(const TDisplayList& list, double scale, const TBox& window);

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
  // Polylines in the drawing's coordinates painted faintly under it (the
  // customer's drawing a profile was read from); none for nothing.
  void SetUnderlay(std::vector<std::vector<TPoint>> underlay);
  const std::vector<std::vector<TPoint>>& Underlay() const { return underlay_; }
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
  std::vector<std::vector<TPoint>> underlay_;
  TDisplayList shown_;
  std::optional<TBox> shownFor_;  // the window shown_ was made for
  bool stale_ = false;
  double scale_ = 1;
  TPoint centre_;  // the drawing's point at the widget's centre
  bool fitted_ = true;
  QPointF dragFrom_;
};
