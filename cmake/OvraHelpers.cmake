# Helpers that keep the per-folder CMake files short: a layer library is every source in its
# folder, a test is every tst_*.cpp in a tests/<layer> folder.

# Link with lld when the system has it: it links the test executables several times faster.
option(OVRA_USE_LLD "Link with lld when it is installed" ON)
if(OVRA_USE_LLD AND NOT MSVC)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" OVRA_HAVE_LLD)
    if(OVRA_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# GCC starts collecting its garbage once its heap passes 128 MB, and again and again while a batch
# instantiates templates; starting at 256 MB saves a tenth or more of a batch's compile time
# without raising its peak memory (a batch needs about 1 GB anyway). The generated code is the
# same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=262144)
    # Optimised objects with debug information: GCC's assignment tracking for variable locations
    # costs about a fifth of each compile. Without it the line tables and the variables stay;
    # only where an optimised variable lives is tracked more coarsely.
    add_compile_options(-fno-var-tracking-assignments)
endif()

# Layer libraries and test executables compile their sources in batches (unity builds): a batch
# parses the Qt, JSON and coroutine headers and instantiates their templates once instead of once
# per file. See ovra_unity_batches for what that asks of a source. OFF compiles every file on its
# own (handier when editing one file over and over).
option(OVRA_UNITY_BUILD "Build the layer libraries and test executables as unity builds" ON)
set(OVRA_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch of a layer library")
set(OVRA_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test files per unity batch of a test executable")

function(ovra_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# The names a source defines at the start of a line (clang-format indents nothing at file level):
# types, functions, constants and variables, aliases. Out-of-class member definitions (A::f) and
# forward declarations are not definitions of a name of the file's own.
function(_ovra_file_level_names file out)
    file(READ "${file}" _text)
    # No list separators in the text; every line both starts and ends with its own newline.
    string(REPLACE ";" "`" _text "${_text}")
    string(REPLACE "\n" "\n\n" _text "\n${_text}\n")
    set(_id "[A-Za-z_][A-Za-z_0-9]*")
    set(_names "")
    string(REGEX MATCHALL "\n(struct|class|union|enum)( class| struct)? +${_id}[^`\n]*\n" _types
        "${_text}")
    string(REGEX MATCHALL "\n(struct|class|union|enum)( class| struct)? +${_id}[^{\n]*{[^\n]*\n"
        _inline_types "${_text}")
    foreach(_m IN LISTS _types _inline_types)
        string(REGEX REPLACE "^\n(struct|class|union|enum)( class| struct)? +(${_id}).*" "\\3"
            _name "${_m}")
        list(APPEND _names "${_name}")
    endforeach()
    # Aliases: name=target, as two files may alias the same name to the same type.
    string(REGEX MATCHALL "\nusing +${_id} *=[^`\n]*" _aliases "${_text}")
    foreach(_m IN LISTS _aliases)
        string(REGEX REPLACE "^\nusing +(${_id}) *= *([^`\n]*)" "\\1=\\2" _alias "${_m}")
        string(REPLACE " " "" _alias "${_alias}")
        list(APPEND _names "${_alias}")
    endforeach()
    string(REGEX MATCHALL "\n${_id}[A-Za-z_0-9:<>,*& ]*[ *&]${_id} *[(={`[]" _decls "${_text}")
    foreach(_m IN LISTS _decls)
        if(_m MATCHES "^\n(return|else|namespace|using|typedef|template|friend|struct|class|union|enum|case|delete|extern|public|private|protected) ")
            continue()
        endif()
        string(REGEX REPLACE ".*[ *&](${_id}) *[(={`[]$" "\\1" _name "${_m}")
        list(APPEND _names "${_name}")
    endforeach()
    list(REMOVE_DUPLICATES _names)
    set(${out} "${_names}" PARENT_SCOPE)
endfunction()

# ovra_unity_batches(<target> <batch size> <sources...>)
# Puts the target's sources in unity batches of up to <batch size> files. A batch never mixes
# folders, and two files that define the same name at file level (say, a helper `Window` in an
# anonymous namespace) go to different batches, so file-local names need not be unique. What it
# cannot see still meets in a batch: a `using namespace` in a .cpp reaches the files after it, and
# a name defined on an indented line or after a line break clashes with its twin; give such
# names specific names.
function(ovra_unity_batches target size)
    foreach(s IN LISTS ARGN)
        if(NOT s MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(_dir "${s}" DIRECTORY)
        file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_dir}")
        string(MAKE_C_IDENTIFIER "${_rel}" _key)
        _ovra_file_level_names("${s}" _names)
        set(_b 0)
        while(TRUE)
            set(_bk "${_key}_${_b}")
            if(NOT DEFINED _count_${_bk})
                set(_count_${_bk} 0)
                set(_names_${_bk} "")
            endif()
            set(_fits FALSE)
            if(_count_${_bk} LESS size)
                set(_fits TRUE)
                foreach(_n IN LISTS _names)
                    # A name meets its twin, or an alias of that name to another type.
                    string(REGEX REPLACE "=.*" "" _bare "${_n}")
                    set(_others ${_names_${_bk}})
                    list(FILTER _others INCLUDE REGEX "^${_bare}(=|$)")
                    list(REMOVE_ITEM _others "${_n}")
                    if(_others OR (_n STREQUAL _bare AND _n IN_LIST _names_${_bk}))
                        set(_fits FALSE)
                        break()
                    endif()
                endforeach()
            endif()
            if(_fits)
                break()
            endif()
            math(EXPR _b "${_b} + 1")
        endwhile()
        math(EXPR _count_${_bk} "${_count_${_bk}} + 1")
        list(APPEND _names_${_bk} ${_names})
        set_source_files_properties("${s}" TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${_bk}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# ovra_add_layer(<name> DIR <folder> [DEPS <targets...>])
# Builds the static library ovra_<name> from <folder> (recursively). A folder without sources yet
# gives an interface library, so upper layers can already link it.
# PCH <headers...> precompiles those headers for the layer; PCH_FROM <layer> reuses that layer's
# precompiled headers instead (only for layers built with the same flags and definitions).
function(ovra_add_layer name)
    cmake_parse_arguments(L "" "DIR;PCH_FROM" "DEPS;EXCLUDE;PCH" ${ARGN})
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
        if(OVRA_UNITY_BUILD)
            ovra_unity_batches(ovra_${name} ${OVRA_UNITY_BATCH_SIZE} ${_srcs})
        endif()
        if(L_PCH_FROM)
            target_precompile_headers(ovra_${name} REUSE_FROM ovra_${L_PCH_FROM})
        elseif(L_PCH)
            target_precompile_headers(ovra_${name} PRIVATE ${L_PCH})
        endif()
    else()
        add_library(ovra_${name} INTERFACE)
        target_include_directories(ovra_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(ovra_${name} INTERFACE ${L_DEPS})
    endif()
endfunction()

# Tests: every tests/<folder>/tst_*.cpp is its own QtTest class and its own CTest test
# (tst_<folder>_<file>, label <folder>), but the files of one folder link into one executable,
# tests_<folder>, with a main that runs the case named by its first argument (see
# tests/support/test_case_registry.h). A file with a main() of its own joins the same way: its
# main is renamed and registered. Every test runs in a process of its own with its own XDG home.
#
# For each test there is also a utility target of the test's name that builds the folder's
# executable; `add_dependencies(tst_<folder>_<file> <target>)` makes the folder's executable
# depend on <target> (e.g. a stand-in the test starts).

set(OVRA_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/support)
get_filename_component(OVRA_TEST_SUPPORT_DIR ${OVRA_TEST_SUPPORT_DIR} ABSOLUTE)

# Heavy headers nearly every test parses; precompiled once per test executable.
set(OVRA_TEST_PCH
    <QtTest/qtest.h> <QSignalSpy> <QTemporaryDir> <QCoreApplication> <QObject> <QString>
    <QStringList> <QList> <QHash> <QByteArray> <QDir> <QFile> <QTimer> <QDateTime> <QPointer>
    <QJsonDocument> <QJsonObject> <nlohmann/json.hpp> <qcoro/qcorotask.h>
    <functional> <memory> <optional> <string> <vector> <algorithm>
    ${CMAKE_SOURCE_DIR}/src/model/record.h
    ${OVRA_TEST_SUPPORT_DIR}/test_case_registry.h)

# Test objects carry no debug information and little optimisation: they compile much faster,
# and the program's own libraries keep their build type's flags.
option(OVRA_TEST_DEBUG_INFO "Build test objects with debug information" OFF)
function(ovra_test_flags target)
    if(OVRA_TEST_DEBUG_INFO)
        target_compile_options(${target} PRIVATE -O0 -g)
    else()
        target_compile_options(${target} PRIVATE -O0 -g0)
    endif()
endfunction()

# Environment and labels of one CTest test; each test gets its own XDG home under testhome/.
function(ovra_test_properties name label)
    set(_home ${CMAKE_BINARY_DIR}/testhome/${name})
    math(EXPR _timeout "300 * ${OVRA_TEST_TIMEOUT_FACTOR}")
    set_tests_properties(${name} PROPERTIES
        LABELS ${label}
        TIMEOUT ${_timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;DBUS_SESSION_BUS_ADDRESS=;XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;XDG_CACHE_HOME=${_home}/cache;XDG_STATE_HOME=${_home}/state;XDG_RUNTIME_DIR=${_home}/runtime;OVRA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;OVRA_BIN_DIR=${CMAKE_BINARY_DIR}/bin;OVRA_TEST_CASE=${name}")
    file(MAKE_DIRECTORY ${_home}/runtime)
    file(CHMOD ${_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# ovra_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# A test executable of its own with an ordinary main (QTEST_MAIN keeps Qt's meaning here).
function(ovra_add_test name)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} ovra_testsupport Qt6::Test)
    ovra_warnings(${name})
    ovra_test_flags(${name})
    add_test(NAME ${name} COMMAND ${name})
    ovra_test_properties(${name} ${T_LABEL})
endfunction()

# ovra_add_layer_tests(<label> LIBS <targets...> [DIR <folder>] [PCH <headers...>]
#                      [PCH_FROM <label>])
# One executable, tests_<label>, for every tst_*.cpp in <folder> (default: tests/<label>); files
# under <folder>/support/ are shared by the folder's tests. PCH adds headers to the precompiled
# set; PCH_FROM reuses another test folder's precompiled headers (same flags and definitions).
function(ovra_add_layer_tests label)
    cmake_parse_arguments(T "" "DIR;PCH_FROM" "LIBS;PCH" ${ARGN})
    if(NOT T_DIR)
        set(T_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${label})
    endif()
    file(GLOB _tests CONFIGURE_DEPENDS ${T_DIR}/tst_*.cpp)
    if(NOT _tests)
        return()
    endif()
    file(GLOB _support CONFIGURE_DEPENDS ${T_DIR}/support/*.cpp ${T_DIR}/support/*.h)
    set(_exe tests_${label})
    set(_own_decls "")
    set(_own_mains "")
    set(_names "")
    set(_batched "")
    foreach(t IN LISTS _tests)
        get_filename_component(_stem ${t} NAME_WE)
        string(REGEX REPLACE "^tst_" "" _n ${_stem})
        list(APPEND _names tst_${label}_${_n})
        # A file with its own main(): rename it and register it under the file's name.
        file(STRINGS ${t} _main REGEX "^[ \t]*int[ \t]+main[ \t]*\\(")
        if(_main)
            string(MAKE_C_IDENTIFIER "ovraTestCaseMain_${_stem}" _fn)
            set_property(SOURCE ${t} APPEND PROPERTY COMPILE_DEFINITIONS main=${_fn})
            string(APPEND _own_decls "int ${_fn}(int argc, char *argv[]);\n")
            string(APPEND _own_mains
                "[[maybe_unused]] const bool ${_fn}_registered =\n"
                "    ovra::test::registerTestCase(\"${_stem}.cpp\", \"\", &${_fn});\n")
            set_property(SOURCE ${t} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
        else()
            list(APPEND _batched ${t})
        endif()
    endforeach()
    # The executable's main, with the folder's test name prefix and the renamed mains.
    set(_main ${CMAKE_CURRENT_BINARY_DIR}/${_exe}_main.cpp)
    file(CONFIGURE OUTPUT ${_main} CONTENT
        "// Generated by ovra_add_layer_tests.\n#define OVRA_TEST_NAME_PREFIX \"tst_${label}_\"\n#include \"test_case_main.cpp\"\n\n${_own_decls}namespace {\n${_own_mains}} // namespace\n")
    add_executable(${_exe} ${_tests} ${_support} ${_main})
    set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${_exe} PRIVATE ${T_LIBS} ovra_testsupport Qt6::Test)
    target_include_directories(${_exe} PRIVATE ${OVRA_TEST_SUPPORT_DIR})
    ovra_warnings(${_exe})
    ovra_test_flags(${_exe})
    if(OVRA_UNITY_BUILD)
        # Test files of a folder compile in batches; each keeps its class and its registration.
        ovra_unity_batches(${_exe} ${OVRA_TEST_UNITY_BATCH_SIZE} ${_batched} ${_support})
    endif()
    # The main needs only the standard library: loading the precompiled headers costs it more
    # than it saves.
    set_source_files_properties(${_main} TARGET_DIRECTORY ${_exe}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(T_PCH_FROM)
        target_precompile_headers(${_exe} REUSE_FROM tests_${T_PCH_FROM})
    else()
        target_precompile_headers(${_exe} PRIVATE ${OVRA_TEST_PCH} ${T_PCH})
    endif()
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        target_compile_options(${_exe} PRIVATE
            "SHELL:-include ${OVRA_TEST_SUPPORT_DIR}/test_case_registry.h")
    endif()

    foreach(_name IN LISTS _names)
        add_test(NAME ${_name} COMMAND ${_exe} ${_name})
        ovra_test_properties(${_name} ${label})
        add_custom_target(${_name})
        add_dependencies(${_name} ${_exe})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY OVRA_TEST_EXECUTABLES ${_exe})
    set_property(TARGET ${_exe} PROPERTY OVRA_TEST_NAMES ${_names})
    get_property(_deferred DIRECTORY PROPERTY OVRA_TEST_DEPS_DEFERRED)
    if(NOT _deferred)
        set_property(DIRECTORY PROPERTY OVRA_TEST_DEPS_DEFERRED TRUE)
        cmake_language(DEFER CALL _ovra_forward_test_dependencies)
    endif()
endfunction()

# At the end of the tests folder: what was added to a test's target is needed by its executable.
function(_ovra_forward_test_dependencies)
    get_property(_exes DIRECTORY PROPERTY OVRA_TEST_EXECUTABLES)
    foreach(_exe IN LISTS _exes)
        get_property(_names TARGET ${_exe} PROPERTY OVRA_TEST_NAMES)
        foreach(_name IN LISTS _names)
            get_property(_deps TARGET ${_name} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
            list(REMOVE_ITEM _deps ${_exe})
            if(_deps)
                add_dependencies(${_exe} ${_deps})
            endif()
        endforeach()
    endforeach()
endfunction()
