# Test registration. Every test that runs a Windows program needs the "wine"
# fixture: a prefix of this build's own and a persistent wineserver, started by
# the fixture's setup test and stopped, with every service it started, by its
# cleanup test.
#
# Every such test carries the label "wine". The 32-bit tree's ones need a machine that runs
# 32-bit programs: scripts/run32 runs them natively where it can and else in an emulated guest
# (`scripts/run32 ctest --preset win32-wine`); the tests without the label read the built files
# and run anywhere.

set(WINE_SERVICES ${PROJECT_SOURCE_DIR}/scripts/services)

# A 32-bit tree on a machine that cannot execute 32-bit code runs its Wine tests in the emulated
# guest, where a Wine program takes several times as long: their time limits grow by this factor.
if(NOT DEFINED WINE_TIME_SCALE)
    set(scale 1)
    if(WINE_ARCH STREQUAL "win32")
        execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/native-32-bit
                        RESULT_VARIABLE wine32_status)
        if(NOT wine32_status EQUAL 0)
            set(scale 3)
        endif()
    endif()
    set(WINE_TIME_SCALE ${scale} CACHE STRING "Factor on the Wine tests' time limits")
endif()

# add_wine_test(NAME name COMMAND program args...
#               [NEEDS sound display] [TIMEOUT seconds] [LOCKS resource...]
#               [PREFIX name])
# COMMAND may start with a target name (run under Wine) or any host program;
# host programs get WINE_RUN (the emulator command line), BUILD_DIR (the
# folder that holds the prefix) and WINE_ARCH in their environment.
# PREFIX gives a host-program test a Wine prefix of its own, with its own
# services: for tests that change prefix-wide settings, and for tests that need
# a display, since Wine keeps the display driver of the prefix's first desktop
# and a prefix shared with display-less programs may have none.
function(add_wine_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT;PREFIX" "COMMAND;NEEDS;LOCKS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${WINE_TIME_SCALE}")
    list(JOIN T_NEEDS " " needs)
    set(fixtures wine)
    if(T_PREFIX)
        set(prefix_dir ${CMAKE_BINARY_DIR}/prefixes/${T_PREFIX})
        set(wine_run "${PROJECT_SOURCE_DIR}/scripts/wine-run ${prefix_dir} ${WINE_ARCH}")
        # The prefix is made by a setup test of its own; the "wine" fixture's
        # cleanup stops its services with the others.
        add_test(NAME ${T_PREFIX}_prefix_start
                 COMMAND ${WINE_SERVICES} start ${prefix_dir} ${WINE_ARCH} ${T_NEEDS})
        set_tests_properties(${T_PREFIX}_prefix_start PROPERTIES
            FIXTURES_SETUP prefix_${T_PREFIX} FIXTURES_REQUIRED wine TIMEOUT 900 LABELS wine)
        list(APPEND fixtures prefix_${T_PREFIX})
    else()
        set(prefix_dir ${CMAKE_BINARY_DIR})
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " wine_run)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
    math(EXPR outer_timeout "${T_TIMEOUT} + 60")
    set_tests_properties(${T_NAME} PROPERTIES
        FIXTURES_REQUIRED "${fixtures}"
        TIMEOUT ${outer_timeout}
        LABELS wine
        ENVIRONMENT "WINE_RUN_NEEDS=${needs};WINE_RUN_TIMEOUT=${T_TIMEOUT};WINE_RUN=${wine_run};BUILD_DIR=${prefix_dir};WINE_ARCH=${WINE_ARCH};SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(T_LOCKS)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
endfunction()

# add_wine_gtest(NAME name SOURCES files... [LIBS libraries...] [NEEDS ...]
#                [TIMEOUT seconds] [LOCKS ...] [ARGS program arguments...])
# A GoogleTest program, linked statically so that Wine needs no MinGW DLLs,
# registered as one test.
function(add_wine_gtest)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;NEEDS;LOCKS;ARGS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
    target_link_options(${T_NAME} PRIVATE -static)
    add_wine_test(NAME ${T_NAME} COMMAND ${T_NAME} ${T_ARGS}
                  NEEDS ${T_NEEDS} TIMEOUT ${T_TIMEOUT} LOCKS ${T_LOCKS})
endfunction()

add_test(NAME wine_start COMMAND ${WINE_SERVICES} start ${CMAKE_BINARY_DIR} ${WINE_ARCH})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 900 LABELS wine)
add_test(NAME wine_stop COMMAND ${WINE_SERVICES} stop ${CMAKE_BINARY_DIR} ${WINE_ARCH})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120 LABELS wine)
