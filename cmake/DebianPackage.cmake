# The Debian package, made by CPack from this build (scripts/package.sh).
#
# It is the portable installation as the install() rules make it, moved to
# /usr/lib/velkprog, so every program finds its data where a portable copy
# does. DebianStage.cmake then gives the pieces that have a place of their own
# on a Debian system that place (the programs on the PATH, the udev rule, the
# manual pages) and adds the menu entry, the icons, the bash completion and
# the package's documentation. The installation folder belongs to the
# package manager, so the programs keep each user's settings and jobs in the
# user's own folders (InstallationLayout).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkprog)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velk Programmer developers")
set(CPACK_PACKAGE_CONTACT "Velk Programmer developers <velkprog@velk.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "host application of the Velk USB chip programmer")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop application, a demo against a virtual programmer box and a\n"
    "command line for the Velk USB chip programmer: set up programming jobs,\n"
    "blank check, erase, program, verify and read target microcontrollers,\n"
    "download whole jobs into the box and keep jobs as configuration files.\n"
    "A udev rule gives the logged-in user access to the box.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr/lib/velkprog)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read from the programs' shared libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianStage.cmake")
# Read by DebianStage.cmake, which sees only CPACK_ variables.
set(CPACK_VELK_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
include(CPack)
