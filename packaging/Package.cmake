# The Debian package: `cpack -G DEB` in the build folder makes vantrel_VERSION_ARCH.deb with
# the system layout under /usr. Its dependencies are those dpkg-shlibdeps computes from the
# binaries, the packages of the libraries the programs open at their first use, and a CJK
# font, without which the Chinese texts are empty boxes. No maintainer
# scripts: the desktop database and the icon cache are refreshed by Debian's triggers.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <developers@vantrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a picture into a looping animated GIF avatar")
# The long description; CPack puts the summary above it as the synopsis and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantrel scales a picture over one of thirty animated background frames, with
a small animated badge over its corner, and saves the result as a 144 x 144
GIF that loops forever. It opens JPEG, BMP, icon and cursor, GIF, PCX, PNG,
TIFF, WebP, HEIF (HEIC) and AVIF pictures; its window speaks Chinese under a Chinese locale and English under
any other.

The batch command vantrel-cli makes the same avatars without a window and
assembles GIF animations from any frames.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTREL_WEB_ADDRESS}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_property(_opened_packages GLOBAL PROPERTY VANTREL_OPENED_AT_FIRST_USE_PACKAGES)
list(REMOVE_DUPLICATES _opened_packages)
list(JOIN _opened_packages ", " _opened_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_opened_packages}, fonts-wqy-microhei | fonts-noto-cjk")
# Chinese texts in Qt's own dialogs, and the window on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The system component only: the portable folder is no part of the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};system;/")
include(CPack)
