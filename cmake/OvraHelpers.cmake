# Helpers that keep the per-folder CMake files short: a layer library is every source in its
# folder, a test is every tst_*.cpp in a tests/<layer> folder.

function(ovra_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# ovra_add_layer(<name> DIR <folder> [DEPS <targets...>])
# Builds the static library ovra_<name> from <folder> (recursively). A folder without sources yet
# gives an interface library, so upper layers can already link it.
function(ovra_add_layer name)
    cmake_parse_arguments(L "" "DIR" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
        ${L_DIR}/*.cpp ${L_DIR}/*.h ${L_DIR}/*.c)
    foreach(ex IN LISTS L_EXCLUDE)
        list(FILTER _srcs EXCLUDE REGEX "${ex}")
    endforeach()
    set(_has_cpp FALSE)
    foreach(s IN LISTS _srcs)
        if(s MATCHES "\\.(cpp|c)$")
            set(_has_cpp TRUE)
        endif()
    endforeach()
    if(_has_cpp)
        add_library(ovra_${name} STATIC ${_srcs})
        target_include_directories(ovra_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(ovra_${name} PUBLIC ${L_DEPS})
        ovra_warnings(ovra_${name})
    else()
        add_library(ovra_${name} INTERFACE)
        target_include_directories(ovra_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(ovra_${name} INTERFACE ${L_DEPS})
    endif()
endfunction()

# ovra_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
function(ovra_add_test name)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} ovra_testsupport Qt6::Test)
    ovra_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(_home ${CMAKE_BINARY_DIR}/testhome/${name})
    set_tests_properties(${name} PROPERTIES
        LABELS ${T_LABEL}
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;XDG_CACHE_HOME=${_home}/cache;XDG_STATE_HOME=${_home}/state;XDG_RUNTIME_DIR=${_home}/runtime;OVRA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;OVRA_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    file(MAKE_DIRECTORY ${_home}/runtime)
    file(CHMOD ${_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# ovra_add_layer_tests(<label> LIBS <targets...>)
# One test executable per tests/<label>/tst_*.cpp; files under tests/<label>/support/ are shared
# by every test of the folder.
function(ovra_add_layer_tests label)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${label})
    file(GLOB _tests CONFIGURE_DEPENDS ${_dir}/tst_*.cpp)
    file(GLOB _support CONFIGURE_DEPENDS ${_dir}/support/*.cpp ${_dir}/support/*.h)
    foreach(t IN LISTS _tests)
        get_filename_component(_n ${t} NAME_WE)
        string(REGEX REPLACE "^tst_" "" _n ${_n})
        ovra_add_test(tst_${label}_${_n} LABEL ${label} SOURCES ${t} ${_support} LIBS ${T_LIBS})
    endforeach()
endfunction()
