# The Debian package of scripts/package: kvistra, kvistra-cli, the desktop
# entry, the icon, the AppStream file, the man pages and the copyright file,
# as cmake --install puts them, under /usr; the dependencies come from the
# shared libraries, and the window's Qt platform plugins (xcb, wayland, which
# it loads at run time, so no library names them) are a direct one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvistra)
set(CPACK_PACKAGE_VENDOR Kvistra)
set(CPACK_PACKAGE_CONTACT "Kvistra <support@kvistra.se>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rättar GEDCOM-filer från Holger 8 / repairs GEDCOM files exported by Holger 8")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
