/*
 * Draws TPanel's border by hand rather than through QFrame: the frame style is off, a two-pixel
 * contents margin keeps children clear of it, and paintEvent draws a WindowText outline inside
 * which Light top-left and Dark bottom-right lines form the bevel.
 */
#include "app/panel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::NoFrame);
  setContentsMargins(2, 2, 2, 2);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.setPen(palette().color(QPalette::WindowText));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect bevel = r.adjusted(1, 1, -2, -2);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(bevel.topLeft(), bevel.topRight());
  p.drawLine(bevel.topLeft(), bevel.bottomLeft());
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
  p.drawLine(bevel.topRight(), bevel.bottomRight());
}
