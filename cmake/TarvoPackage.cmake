# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh builds what it
# needs first). Its dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps), plus what the programs load without linking it.

# Installing builds nothing by itself: the package script builds the two programs, so a
# package does not wait for every test and benchmark to build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvo developers")
set(CPACK_PACKAGE_CONTACT "Tarvo developers <tarvo@localhost>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch downloader for a code-sharing site's source packages")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tarvo downloads, in one batch, every source-code package and preview image that a
code-sharing web site publishes in one category, one folder per sub-category, with live
status, progress bars and success and failure logs. The window (tarvo) is drawn by its
own small toolkit; tarvo-batch runs the same crawl from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform plugins (the window
# needs one to open) and the CJK font the window's text is drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
# Qt's own dialogs in Chinese, as the rest of the window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

include(CPack)
