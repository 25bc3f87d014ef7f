# `make package`: the product as a Debian package (CPack DEB), built from exactly what
# `cmake --install` installs. A program added with tarvik_install_program() is packed too, and its
# libraries join the dependencies on their own.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tarvik-diagnose")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TARVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagnose tool for the Tarvik USB adapter")
set(CPACK_PACKAGE_DESCRIPTION
"The Tarvik is a USB adapter that captures how a USB input device (keyboard,
mouse or controller) introduces itself to a computer. This tool finds the
adapter when it is plugged in, installs its diagnose firmware when it needs
it, fetches the enumeration data the adapter captured and saves them as a
test report for the adapter's maker.
.
Its menu entry is called Tarvik Manager. tarvik-diagnose-cli is the same
tool in the terminal, for ssh sessions and scripts; it also shows what a
test report holds, descriptor by descriptor. A udev rule gives the user at
the computer access to the adapter without root.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARVIK_HOMEPAGE}")
# The libraries the programs link come from dpkg-shlibdeps. Qt's Wayland platform plugin is
# loaded at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# usb.ids: the USB ID database the report inspector names vendors, classes and usages with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, usb.ids")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_SOURCE_DIR}/postinst;${CMAKE_CURRENT_SOURCE_DIR}/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
include(CPack)
