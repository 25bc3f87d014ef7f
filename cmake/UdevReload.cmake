# Included by `make install` and `make uninstall` (cmake/Uninstall.cmake): lets a running udev
# daemon read the rules again and replays the hidraw nodes, so that an adapter already plugged in
# gains (or loses) its access at once. Nothing happens when no daemon runs; a failure only warns:
# the change then takes effect when the adapter is plugged in again or udev restarts.
find_program(TARVIK_UDEVADM udevadm PATHS /usr/bin /bin /usr/sbin /sbin)
if(NOT TARVIK_UDEVADM OR NOT EXISTS "/run/udev/control")
  message(STATUS "No udev daemon runs: the adapter's rule takes effect when udev starts")
else()
  execute_process(COMMAND "${TARVIK_UDEVADM}" control --reload-rules
                  RESULT_VARIABLE tarvik_reload_result OUTPUT_QUIET ERROR_QUIET)
  if(tarvik_reload_result EQUAL 0)
    execute_process(COMMAND "${TARVIK_UDEVADM}" trigger --action=change --subsystem-match=hidraw
                    RESULT_VARIABLE tarvik_trigger_result OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(tarvik_reload_result EQUAL 0 AND tarvik_trigger_result EQUAL 0)
    message(STATUS "udev rules reloaded")
  else()
    message(WARNING "Could not reload udev rules; plug the adapter in again or run "
                    "'udevadm control --reload-rules && udevadm trigger'")
  endif()
endif()
