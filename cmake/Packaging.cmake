# The Debian package: `cmake --build build --target package` writes
# bentcalc_<version>_<arch>.deb into the build folder from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bentcalc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BENTCALC_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for bent tempered glass (弯钢计算器)")
# Its lines as the control file shows them (at most 80 columns each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A bent pane follows a circular arc: give any two of its arc length, chord,"
  "radius, arch height and central angle and the calculator gives the others,"
  "and with the glass thickness the length of flat glass to cut."
  ""
  "This package holds the Qt window (bentcalc) and the command-line calculator"
  "(bentcalc-cli), which also computes CSV cutting lists.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BENTCALC_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${BENTCALC_WEBSITE_ADDRESS}/")
# The libraries' packages come from the linked libraries; the window's Chinese
# captions need a font that has them; the links open through xdg-open; the
# file and print dialogs speak Chinese with Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqrencode is bound when the first QR code is made: not linked, it is named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
get_property(_bound GLOBAL PROPERTY BENTCALC_BOUND_AT_RUN_TIME)
foreach(_package IN LISTS _bound)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${_package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/Testing/")
include(CPack)
