#include "app/screen_placement.h"

#include <algorithm>

namespace {
// One axis: the start of a span of `length` kept within [first, first + room).
int PlaceSpan(int start, int length, int first, int room) {
  if (length >= room) return first;
  return std::clamp(start, first, first + room - length);
}
}  // namespace

QPoint FramePositionOnScreen(const QRect& frame, const QRect& available) {
  return {PlaceSpan(frame.x(), frame.width(), available.x(), available.width()),
          PlaceSpan(frame.y(), frame.height(), available.y(), available.height())};
}
