#pragma once

#include <QPoint>
#include <QRect>

// Where a window's frame goes so that all of it is on the screen: its own
// top-left when it already lies inside `available`; otherwise moved, on each
// axis by the least amount that brings it inside, and to the area's left or
// top edge on an axis where the frame is larger than the area.
QPoint FramePositionOnScreen(const QRect& frame, const QRect& available);
