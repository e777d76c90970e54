#pragma once

#include <QFrame>

// A bordered panel: a single dark line around a one-pixel raised bevel, on the
// window's face colour.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
