# cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake
#
# Removes exactly the files that `cmake --install` recorded in the manifest (under $DESTDIR when
# that was set for the install, as the manifest leaves it out), then lets udev drop the adapter's
# rule. Files already gone are skipped; nothing else is touched.
if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest '${MANIFEST}': nothing was installed from this build "
                      "tree (or it was removed); the package is removed with "
                      "'sudo apt remove tarvik-diagnose'")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
if("$ENV{DESTDIR}" STREQUAL "")
  include("${CMAKE_CURRENT_LIST_DIR}/UdevReload.cmake")
endif()
