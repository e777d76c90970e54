#pragma once

// strtold of a plain decimal number ("-12.5e30") with the point as decimal
// separator, whatever the process locale says: correctly rounded to extended
// precision, inf beyond its range, 0 or a denormal below. glibc's strtold_l
// in the "C" locale; MinGW-w64's __mingw_strtold (glibc's bits, checked on
// random texts) reads the locale's separator, so it is handed that one.
long double StrtoldC(const char* text);
