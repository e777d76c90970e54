#pragma once

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

// The picture of a resource path, read with the format its suffix names and
// no other: asking every image plugin whether it reads the file would load
// them all (the SVG one with Qt Svg). Null when it cannot be read.
QImage ReadPicture(const QString& path);
// The same as an icon (given the file name, QIcon would ask the icon engine
// plugins first).
QIcon PictureIcon(const QString& path);

// The glass pane of the window's icon and its top left: the same pixels as
// glass_pane.ico (the Windows program's icon), read by Qt Gui's own PNG reader
// where the icon would load Qt's ICO plugin.
inline constexpr char kGlassPanePicture[] = ":/pictures/glass_pane_32.png";

// A picture box: shows a picture, stretched to the box or at its own size in
// the top-left corner, never takes the focus, and reports a left click
// (pressed and released over it) as clicked(). The picture is decoded when
// the box is first painted or its pixmap asked for, so that the window is up
// before the JPEG decoder is loaded.
class TImage : public QLabel {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent);
  // Shows the picture of the resource path; stretch scales it to the box.
  void SetPicture(const QString& path, bool stretch);
  // The picture shown (decoded now if it has not been yet); hides QLabel's.
  QPixmap pixmap() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DecodePicture();

  QString path_;  // the picture still to be decoded; empty once it is
  bool pressed_ = false;
};
