# cmake -DWINE=<wine> -DPREFIX=<folder> [-DEND=ON] -P WinePrefix.cmake
# Creates the Wine prefix the Windows tests share, once (later runs find it ready), then starts
# the one Wine session all of them join and returns once that session has booted. With END=ON it
# ends that session instead.
#
# Why one session: Debian's wineserver ends as soon as no program runs (it is started with -p0),
# and every new session boots again while its first programs already run: wineboot, the menu
# builder (which writes into the home folder), the service manager and its drivers, the desktop
# process. Tests started one after another by CTest would each meet a session that is booting,
# or one that is shutting down because the test before was its last program. The session started
# here is booted before any test runs and outlives the gaps between them.
get_filename_component(_bin "${WINE}" DIRECTORY)
get_filename_component(_parent "${PREFIX}" DIRECTORY)
find_program(_wineserver NAMES wineserver HINTS "${_bin}" REQUIRED)
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{DISPLAY} "")

# How long the session outlives its last program: long enough for the gaps between the tests,
# short enough that a run stopped before its cleanup leaves no server behind for long.
set(_persist 300)

if(END)
    if(EXISTS "${PREFIX}/system.reg")
        execute_process(COMMAND "${_wineserver}" -k OUTPUT_QUIET ERROR_QUIET)
        execute_process(COMMAND "${_wineserver}" -w OUTPUT_QUIET ERROR_QUIET)
    endif()
    return()
endif()

if(NOT EXISTS "${PREFIX}/system.reg" OR NOT EXISTS "${PREFIX}/.ovra-ready-3")
    file(MAKE_DIRECTORY "${_parent}")
    # No menu builder: the tests must not write the user's menus and file types.
    set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
    execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "wineboot failed (${_rc}) for ${PREFIX}")
    endif()
    # The version the program's users run (Wine's default is older).
    execute_process(COMMAND "${WINE}" winecfg -v win10 RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "winecfg -v win10 failed (${_rc}) for ${PREFIX}")
    endif()
    # Windows are made by Wine's null display driver: tests that need one run headless, and
    # all of them share one desktop whatever display (if any) the first of them saw.
    execute_process(COMMAND "${WINE}" reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
                    RESULT_VARIABLE _rc OUTPUT_QUIET)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "cannot select Wine's null display driver (${_rc}) in ${PREFIX}")
    endif()
    # The menu builder stays off in every later session (each boot would start it).
    execute_process(COMMAND "${WINE}" reg add "HKCU\\Software\\Wine\\DllOverrides"
                            /v winemenubuilder.exe /d "" /f
                    RESULT_VARIABLE _rc OUTPUT_QUIET)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "cannot turn Wine's menu builder off (${_rc}) in ${PREFIX}")
    endif()
    # The prefix is complete once its server has written the registry and ended.
    execute_process(COMMAND "${_wineserver}" -w)
    if(NOT EXISTS "${PREFIX}/system.reg")
        message(FATAL_ERROR "wineboot left no registry in ${PREFIX}")
    endif()
    file(TOUCH "${PREFIX}/.ovra-ready-3")
endif()

# The tests' session. A server left by a run stopped before its cleanup is ended first, and the
# new one waits for it to be gone, so the tests never join a server on its way out.
execute_process(COMMAND "${_wineserver}" -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${_wineserver}" -w OUTPUT_QUIET ERROR_QUIET)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# The session's processes keep the output they are started with: a file of their own, never
# CTest's pipe (which CTest reads until every holder has closed it).
set(_log "${_parent}/wine-session.log")
execute_process(COMMAND "${_wineserver}" -p${_persist}
                INPUT_FILE /dev/null OUTPUT_FILE "${_parent}/wine-server.log"
                ERROR_FILE "${_parent}/wine-server.log" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot start the Wine server (${_rc}) for ${PREFIX}")
endif()
# The session's first program waits for wineboot; asking the service manager then waits for
# the services and drivers it starts.
execute_process(COMMAND "${WINE}" sc query plugplay
                INPUT_FILE /dev/null OUTPUT_FILE "${_log}" ERROR_FILE "${_log}"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the Wine session did not boot (${_rc}), see ${_log}")
endif()
