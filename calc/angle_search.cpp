#include "angle_search.h"

#include "errors.h"

// placeholder until the angle searches land
void FindAngleByChord(TArcValues&, IArcDialogs&) { throw EAbort(); }
void FindAngleByHeight(TArcValues&, IArcDialogs&) { throw EAbort(); }
