#include "fpu.h"

#include <cfenv>

#include "errors.h"

void ResetFpu() noexcept {
  // glibc's default environment on x86-64: all exceptions masked, round to
  // nearest, x87 precision control at 64 bits, flags cleared.
  std::fesetenv(FE_DFL_ENV);
}

void ClearFpFaults() noexcept { std::feclearexcept(FE_ALL_EXCEPT); }

void RaiseFpFaults() {
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (flags == 0) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (flags & FE_INVALID) throw EInvalidOp();
  if (flags & FE_DIVBYZERO) throw EZeroDivide();
  throw EOverflow();
}

double StoreDouble(long double value) {
  // The volatile store pins the rounding (and its overflow flag) before the
  // flags are read.
  volatile double stored = static_cast<double>(value);
  const double result = stored;
  RaiseFpFaults();
  return result;
}
