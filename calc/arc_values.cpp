/*
 * Walks the kFields table to count the given geometric quantities.
 */
#include "calc/arc_values.h"

#include "calc/fields.h"

int CountGiven(const TArcValues& values) {
  int given = 0;
  for (const TFieldInfo& info : kFields)
    given += info.kind == TFieldKind::Geometric && values.*info.value != 0.0;
  return given;
}
