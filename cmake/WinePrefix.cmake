# cmake -DWINE=<wine> -DPREFIX=<folder> -P WinePrefix.cmake
# Creates the Wine prefix the Windows tests share, once; later runs find it ready.
if(EXISTS "${PREFIX}/system.reg" AND EXISTS "${PREFIX}/.ovra-ready-2")
    return()
endif()
get_filename_component(_bin "${WINE}" DIRECTORY)
get_filename_component(_parent "${PREFIX}" DIRECTORY)
file(MAKE_DIRECTORY "${_parent}")
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(ENV{DISPLAY} "")
execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${_rc}) for ${PREFIX}")
endif()
# The version the program's users run (Wine's default is older).
execute_process(COMMAND "${WINE}" winecfg -v win10 RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "winecfg -v win10 failed (${_rc}) for ${PREFIX}")
endif()
# Windows are made by Wine's null display driver: tests that need one run headless, and all
# of them share one desktop whatever display (if any) the first of them saw.
execute_process(COMMAND "${WINE}" reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot select Wine's null display driver (${_rc}) in ${PREFIX}")
endif()
# The prefix is complete once its server has written the registry and ended.
find_program(_wineserver NAMES wineserver HINTS "${_bin}" REQUIRED)
execute_process(COMMAND "${_wineserver}" -w)
if(NOT EXISTS "${PREFIX}/system.reg")
    message(FATAL_ERROR "wineboot left no registry in ${PREFIX}")
endif()
file(TOUCH "${PREFIX}/.ovra-ready-2")
