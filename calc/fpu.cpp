#include "calc/fpu.h"

#include <cfenv>

#if defined(_WIN32)
#include <xmmintrin.h>
#endif

#include "calc/errors.h"

void ResetFpu() noexcept {
#if defined(_WIN32)
  // MinGW-w64's default environment is only the x87 reset chosen at start-up
  // (fninit): the SSE unit keeps its rounding mode and flags. Both, as glibc.
  std::fesetenv(FE_PC64_ENV);
  _mm_setcsr(0x1F80);  // all exceptions masked, round to nearest, no flags
#else
  // glibc's default environment on x86-64: all exceptions masked, round to
  // nearest, x87 precision control at 64 bits, flags cleared.
  std::fesetenv(FE_DFL_ENV);
#endif
}

void ClearFpFaults() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
}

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
