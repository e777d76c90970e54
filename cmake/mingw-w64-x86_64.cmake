# Cross-builds bentcalc for 64-bit Windows with Debian's MinGW-w64 compilers
# (the posix thread model, for std::thread) and runs the test programs under
# Wine:
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BENTCALC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BENTCALC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BENTCALC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BENTCALC_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot (and from a Qt for Windows
# given in CMAKE_PREFIX_PATH); programs such as moc from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BENTCALC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config likewise: the build machine's .pc files name Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${BENTCALC_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Everything linked in, winpthread included: an .exe runs on a Windows machine
# with nothing else installed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest, and gtest_discover_tests, start the test programs through Wine, in a
# Wine prefix of the build's own, quietly, without offering to install Mono or
# Gecko.
find_program(BENTCALC_WINE NAMES wine wine64)
if(BENTCALC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      ${BENTCALC_WINE})
endif()
