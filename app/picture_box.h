#pragma once

#include <QLabel>

// A picture box: shows a picture, stretched to the box or at its own size in
// the top-left corner, never takes the focus, and reports a left click
// (pressed and released over it) as clicked().
class TImage : public QLabel {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent);
  // Shows the picture of the resource path; stretch scales it to the box.
  void SetPicture(const QString& path, bool stretch);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
