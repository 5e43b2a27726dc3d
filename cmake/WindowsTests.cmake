# The Windows side of the platform layer: its Qt-free cores and their tests are cross compiled
# with mingw-w64 as a separate build (tests/windows) and run under Wine. scripts/setup.sh installs
# both tools; a machine without them fails here rather than skipping the tests.
include(ExternalProject)

find_program(OVRA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(OVRA_WINE wine)
foreach(_tool OVRA_MINGW_CXX OVRA_WINE)
    if(NOT ${_tool})
        message(FATAL_ERROR "${_tool} not found: the Windows tests need mingw-w64 and wine; "
                            "run scripts/setup.sh")
    endif()
endforeach()

set(_win_dir ${CMAKE_BINARY_DIR}/windows)
set(_win_bin ${_win_dir}/build)
set(_win_prefix ${_win_dir}/wineprefix)
file(GLOB _win_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/tst_*.cpp)

set(_win_exes)
foreach(_t IN LISTS _win_tests)
    get_filename_component(_n ${_t} NAME_WE)
    list(APPEND _win_exes ${_win_bin}/${_n}.exe)
endforeach()

set(_win_args
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/MinGW64Toolchain.cmake
    # Small test programs: cheap optimisation keeps the cross build fast.
    -DCMAKE_BUILD_TYPE=
    -DCMAKE_CXX_FLAGS=-O1)
# The host's Qt and QCoro headers, for the rough compile check of the Qt adapters.
set(_qt_includes)
foreach(_target Qt6::Core Qt6::Network QCoro6::Core)
    get_target_property(_dirs ${_target} INTERFACE_INCLUDE_DIRECTORIES)
    if(_dirs)
        list(APPEND _qt_includes ${_dirs})
    endif()
endforeach()
list(REMOVE_DUPLICATES _qt_includes)
# Never the host's C library headers or Qt's Linux platform definitions.
list(FILTER _qt_includes EXCLUDE REGEX "^/usr/include/?$|^/usr/include/x86_64-linux-gnu/?$|mkspecs")
string(REPLACE ";" "|" _qt_includes "${_qt_includes}")
list(APPEND _win_args -DOVRA_QT_INCLUDE_DIRS=${_qt_includes})
if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND _win_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(ovra_windows_tests
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/windows
    BINARY_DIR ${_win_bin}
    PREFIX ${_win_dir}/ep
    CMAKE_GENERATOR Ninja
    LIST_SEPARATOR |
    CMAKE_ARGS ${_win_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_win_exes}
    USES_TERMINAL_BUILD OFF)

# Every Windows test shares one prefix inside the build folder, made once by a fixture so that
# tests running in parallel never race to create it, and one Wine session, booted by the same
# fixture before any test starts and ended by its cleanup (see WinePrefix.cmake).
add_test(NAME windows_prefix
    COMMAND ${CMAKE_COMMAND} -DWINE=${OVRA_WINE} -DPREFIX=${_win_prefix}
            -P ${CMAKE_SOURCE_DIR}/cmake/WinePrefix.cmake)
set_tests_properties(windows_prefix PROPERTIES
    LABELS windows FIXTURES_SETUP windows_prefix TIMEOUT 900)
add_test(NAME windows_session_end
    COMMAND ${CMAKE_COMMAND} -DWINE=${OVRA_WINE} -DPREFIX=${_win_prefix} -DEND=ON
            -P ${CMAKE_SOURCE_DIR}/cmake/WinePrefix.cmake)
set_tests_properties(windows_session_end PROPERTIES
    LABELS windows FIXTURES_CLEANUP windows_prefix TIMEOUT 300)

# Headless: the prefix uses Wine's null display driver (see WinePrefix.cmake), so tests that
# create windows need no X server.
set(_win_env "WINEPREFIX=${_win_prefix};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;DISPLAY=")
foreach(_t IN LISTS _win_tests)
    get_filename_component(_n ${_t} NAME_WE)
    add_test(NAME ${_n} COMMAND ${OVRA_WINE} ${_win_bin}/${_n}.exe)
    set_tests_properties(${_n} PROPERTIES
        LABELS windows FIXTURES_REQUIRED windows_prefix TIMEOUT 300 ENVIRONMENT "${_win_env}")
endforeach()
