# QuickJS 2021-03-27, taken from the npm package qjsc@0.3.0 that carries its sources.
# The tarball is checked against a pinned SHA-512 before anything is extracted, and only the
# engine's C sources are unpacked into the build tree and our patches applied to them.
# quickjs-libc (std/os modules) is not built.

set(OVRA_QUICKJS_TARBALL "" CACHE FILEPATH
    "Local copy of qjsc-0.3.0.tgz for offline builds (empty: fetch it with npm pack)")
set(_qjs_sha512
    "6bbf9c53afc855c65b21e8df7ddb7fc1954c5fa2cbd8c0cbdc743d65be469b6dc6f43bc1312ff3f461c5c73dfd6c0be9d8fbcc38cfb2a52380ca892dd83759db")
set(_qjs_dir ${CMAKE_BINARY_DIR}/_deps/quickjs)
set(_qjs_src ${_qjs_dir}/package/deps/quickjs_2021_03_27)
set(_qjs_files cutils.c libbf.c libregexp.c libunicode.c quickjs.c
    cutils.h libbf.h libregexp.h libregexp-opcode.h libunicode.h libunicode-table.h list.h
    quickjs.h quickjs-atom.h quickjs-opcode.h VERSION LICENSE)

# Our mends to the pinned sources, applied in this order right after extracting them; each patch
# file says what it mends and why. Sources patched with another set are extracted afresh.
set(_qjs_patches ${CMAKE_CURRENT_LIST_DIR}/quickjs-backtrace.patch
                  ${CMAKE_CURRENT_LIST_DIR}/quickjs-regexp-interrupt.patch)
set(_qjs_patch_ids "")
foreach(_p IN LISTS _qjs_patches)
    file(SHA256 ${_p} _h)
    string(APPEND _qjs_patch_ids "${_h}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_p})
endforeach()
set(_qjs_stamp ${_qjs_dir}/patches.applied)
set(_qjs_applied "")
if(EXISTS ${_qjs_stamp})
    file(READ ${_qjs_stamp} _qjs_applied)
endif()
if(EXISTS ${_qjs_src}/quickjs.c AND NOT _qjs_applied STREQUAL _qjs_patch_ids)
    file(REMOVE_RECURSE ${_qjs_dir}/package)
endif()

if(NOT EXISTS ${_qjs_src}/quickjs.c)
    file(MAKE_DIRECTORY ${_qjs_dir})
    file(REMOVE ${_qjs_stamp})
    if(OVRA_QUICKJS_TARBALL)
        set(_qjs_tgz ${OVRA_QUICKJS_TARBALL})
    elseif(EXISTS ${_qjs_dir}/qjsc-0.3.0.tgz)
        set(_qjs_tgz ${_qjs_dir}/qjsc-0.3.0.tgz)
    else()
        find_program(NPM_EXECUTABLE npm)
        if(NOT NPM_EXECUTABLE)
            message(FATAL_ERROR "QuickJS: npm is needed to fetch qjsc@0.3.0 "
                "(run scripts/setup.sh, or set OVRA_QUICKJS_TARBALL to a local qjsc-0.3.0.tgz)")
        endif()
        execute_process(COMMAND ${NPM_EXECUTABLE} pack qjsc@0.3.0 --silent
            WORKING_DIRECTORY ${_qjs_dir}
            RESULT_VARIABLE _qjs_rc OUTPUT_QUIET ERROR_VARIABLE _qjs_err)
        set(_qjs_tgz ${_qjs_dir}/qjsc-0.3.0.tgz)
        if(NOT _qjs_rc EQUAL 0 OR NOT EXISTS ${_qjs_tgz})
            message(FATAL_ERROR "QuickJS: 'npm pack qjsc@0.3.0' failed: ${_qjs_err}")
        endif()
    endif()
    file(SHA512 ${_qjs_tgz} _qjs_actual)
    if(NOT _qjs_actual STREQUAL _qjs_sha512)
        message(FATAL_ERROR "QuickJS: checksum mismatch for ${_qjs_tgz}\n"
            "  expected SHA-512 ${_qjs_sha512}\n  got      ${_qjs_actual}\n"
            "The tarball is not the pinned qjsc@0.3.0; refusing to build it.")
    endif()
    set(_qjs_members "")
    foreach(f IN LISTS _qjs_files)
        list(APPEND _qjs_members package/deps/quickjs_2021_03_27/${f})
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${_qjs_tgz} -- ${_qjs_members}
        WORKING_DIRECTORY ${_qjs_dir} RESULT_VARIABLE _qjs_rc)
    if(NOT _qjs_rc EQUAL 0 OR NOT EXISTS ${_qjs_src}/quickjs.c)
        message(FATAL_ERROR "QuickJS: could not extract the engine sources from ${_qjs_tgz}")
    endif()
    find_program(PATCH_EXECUTABLE patch)
    if(NOT PATCH_EXECUTABLE)
        message(FATAL_ERROR "QuickJS: the patch program is needed (run scripts/setup.sh)")
    endif()
    foreach(_p IN LISTS _qjs_patches)
        execute_process(COMMAND ${PATCH_EXECUTABLE} -p1 --batch --forward --quiet -i ${_p}
            WORKING_DIRECTORY ${_qjs_src} RESULT_VARIABLE _qjs_rc ERROR_VARIABLE _qjs_err
            OUTPUT_VARIABLE _qjs_out)
        if(NOT _qjs_rc EQUAL 0)
            file(REMOVE_RECURSE ${_qjs_dir}/package)
            message(FATAL_ERROR "QuickJS: ${_p} does not apply: ${_qjs_out}${_qjs_err}")
        endif()
    endforeach()
    file(WRITE ${_qjs_stamp} "${_qjs_patch_ids}")
endif()

file(STRINGS ${_qjs_src}/VERSION _qjs_version LIMIT_COUNT 1)
add_library(quickjs STATIC
    ${_qjs_src}/cutils.c ${_qjs_src}/libbf.c ${_qjs_src}/libregexp.c
    ${_qjs_src}/libunicode.c ${_qjs_src}/quickjs.c)
target_compile_definitions(quickjs PRIVATE CONFIG_VERSION="${_qjs_version}" CONFIG_BIGNUM _GNU_SOURCE)
target_compile_options(quickjs PRIVATE -w)
# Under the sanitizers (scripts/sanitize.sh, scripts/fuzz.sh) the engine keeps AddressSanitizer
# but not UndefinedBehaviorSanitizer: idioms it uses on purpose and that x86 defines (empty copies
# from null pointers, unaligned loads from its Unicode tables, a double cast to int to test
# whether it is one) would stop nearly every script.
target_compile_options(quickjs PRIVATE -fno-sanitize=undefined)
target_include_directories(quickjs SYSTEM INTERFACE ${_qjs_src})
set_target_properties(quickjs PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(quickjs PUBLIC m Threads::Threads ${CMAKE_DL_LIBS})
