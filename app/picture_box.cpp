/*
 * Reads pictures with only the decoder their suffix names, and lets TImage put off decoding until
 * it is painted or its pixmap is asked for. SetPicture only stores the path. DecodePicture swaps
 * it for an empty string before setting the pixmap, so each path is decoded once and a later
 * SetPicture queues the next one. Left clicks are followed from press to release.
 */
#include "app/picture_box.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <utility>

QImage ReadPicture(const QString& path) {
  QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
  // With auto-detection off, a suffix with no matching reader makes read() give a null image
  // instead of trying other formats.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon PictureIcon(const QString& path) {
  return QIcon(QPixmap::fromImage(ReadPicture(path)));
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QString& path, bool stretch) {
  setScaledContents(stretch);
  path_ = path;
  if (isVisible()) update();
}

QPixmap TImage::pixmap() const {
  // The const_cast lets a const query run the deferred decode.
  const_cast<TImage*>(this)->DecodePicture();
  return QLabel::pixmap();
}

void TImage::DecodePicture() {
  if (path_.isEmpty()) return;
  const QString path = std::exchange(path_, QString());
  setPixmap(QPixmap::fromImage(ReadPicture(path)));
}

void TImage::paintEvent(QPaintEvent* event) {
  DecodePicture();
  QLabel::paintEvent(event);
}

void TImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      event->button() == Qt::LeftButton && pressed_ && rect().contains(event->position().toPoint());
  // Cleared on every left release, so a press released outside the box cannot count towards a
  // later release.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}
