# The Windows installer and zip: `cmake --build build-mingw --target package`
# writes bentcalc-<version>-win64.exe (NSIS) and bentcalc-<version>-win64.zip
# into the build folder from the install rules (both programs in bin/, the
# licences in licenses/), and the source offer beside them.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME bentcalc)
set(CPACK_PACKAGE_VENDOR "bentcalc maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME bentcalc-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for bent tempered glass (弯钢计算器)")
set(CPACK_PACKAGE_INSTALL_DIRECTORY bentcalc)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY bentcalc)
set(CPACK_STRIP_FILES ON)

# Per machine under Program Files (64-bit: the 64-bit installer stub, which a
# 64-bit-only Windows or Wine also starts). The installer's name is the Start
# menu folder's, with the window and the uninstaller in it; the install options
# page offers the desktop shortcut (and bentcalc-cli on PATH).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "弯钢计算器")
set(CPACK_NSIS_DISPLAY_NAME "弯钢计算器 ${PROJECT_VERSION}")
set(CPACK_PACKAGE_EXECUTABLES bentcalc "弯钢计算器")
set(CPACK_CREATE_DESKTOP_LINKS bentcalc)
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/pictures/glass_pane.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/pictures/glass_pane.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\bentcalc.exe")
set(CPACK_NSIS_URL_INFO_ABOUT "https://${BENTCALC_WEBSITE_ADDRESS}/")
set(CPACK_NSIS_CONTACT "packages@bentcalc.cn")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

# bentcalc's licence is the installer's licence page; the licenses folder
# (licenses/CMakeLists.txt: every component's licence texts and the README
# naming them) is installed beside bin\, and the Start menu opens it.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/licenses/bentcalc-LICENSE.txt)
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\许可证 Licences.lnk' '$INSTDIR\\\\licenses'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\许可证 Licences.lnk'")

# The source offer beside the installer, written once the packages are
# (tools/source_offer.sh): the committed source and the Debian sources the
# Windows libraries were built from.
get_property(CPACK_BENTCALC_COMPONENTS_TABLE GLOBAL PROPERTY BENTCALC_COMPONENTS_TABLE)
set(CPACK_BENTCALC_SOURCE_OFFER ${PROJECT_SOURCE_DIR}/tools/source_offer.sh)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/licenses/source_offer.cmake)

# CMake's own installer script with two languages: Simplified Chinese, the
# default, and English where Windows speaks it.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in bentcalc_nsis)
string(REGEX REPLACE "(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+"
       "  !insertmacro MUI_LANGUAGE \"SimpChinese\" ;the default\n  !insertmacro MUI_LANGUAGE \"English\"\n"
       bentcalc_nsis "${bentcalc_nsis}")
file(WRITE ${CMAKE_BINARY_DIR}/cpack_nsis/NSIS.template.in "${bentcalc_nsis}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/cpack_nsis)
include(CPack)
