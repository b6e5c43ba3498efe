# Fuzz targets: this project's code built once more for the build machine, with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, one program per target. Each
# target's test runs it over its saved corpus and a few seconds beyond (docs/fuzzing.md). Only
# the 32-bit tree builds them: a host build is the same in both trees.
find_program(FUZZ_CXX NAMES clang++ REQUIRED)
# FUZZ_COVERAGE (in a tree of its own, see scripts/fuzz-coverage) builds the same programs with
# clang's source-based coverage in place of the sanitizers, to count the lines a corpus reaches.
option(FUZZ_COVERAGE "Build the fuzz targets for line coverage instead of with sanitizers" OFF)
if(FUZZ_COVERAGE)
    set(FUZZ_FLAGS -std=c++${CMAKE_CXX_STANDARD} -O1 -g ${WARNING_OPTIONS}
        -fprofile-instr-generate -fcoverage-mapping)
else()
    set(FUZZ_FLAGS -std=c++${CMAKE_CXX_STANDARD} -O1 -g -fno-omit-frame-pointer ${WARNING_OPTIONS}
        -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
set(FUZZ_SMOKE ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_smoke.py)

# The deliverables' own code sees Windows through Wine's headers (package libwine-dev), which
# give its types the sizes they have on Windows and declare the calls that each target answers
# in memory. It is written for the deliverables' language flags (no exceptions, builtins or
# guarded statics) and compiled with them, but with RTTI, which UndefinedBehaviorSanitizer needs
# to check every virtual call and downcast; it links the host's runtime, so the rest of the
# CRT-free flags have no work here.
set(FUZZ_WINDOWS_HEADERS /usr/include/wine/wine/windows)
set(FUZZ_WINDOWS_FLAGS -isystem ${FUZZ_WINDOWS_HEADERS} -I${CMAKE_BINARY_DIR}/generated -Wno-pragma-pack
    -Wno-microsoft-exception-spec -DDIRECTSOUND_VERSION=0x0500)
set(FUZZ_DELIVERABLE_FLAGS ${CRT_FREE_LANGUAGE_OPTIONS})
if(NOT EXISTS ${FUZZ_WINDOWS_HEADERS}/windows.h)
    message(FATAL_ERROR "Wine's headers are missing: scripts/install-packages.sh installs them")
endif()

# GoogleTest for the host: the test fakes report what they see through its expectations.
set(FUZZ_GTEST_DIR /usr/src/googletest/googletest)

# fuzz_objects(VAR DIR folder SOURCES ... [FLAGS ...] [PLATFORM]): the sources compiled for the
# host into folder, with coverage instrumentation for libFuzzer; their objects go into VAR. Each
# object depends on the headers its source includes. PLATFORM sources (the platform answered in
# memory, the fakes, the checks) go without it: the fuzzer steers by the code under test, and
# their loops would cost every run dearly.
function(fuzz_objects var)
    cmake_parse_arguments(F "PLATFORM" "DIR" "SOURCES;FLAGS" ${ARGN})
    set(coverage -fsanitize=fuzzer-no-link)
    if(F_PLATFORM)
        set(coverage)
    endif()
    host_objects(objects COMPILER ${FUZZ_CXX} DIR ${F_DIR} SOURCES ${F_SOURCES}
                 FLAGS ${FUZZ_FLAGS} ${F_FLAGS} ${coverage} FOR "the fuzz targets")
    set(${var} ${objects} PARENT_SCOPE)
endfunction()

# fuzz_program(NAME name TEST test OBJECTS ... [LIBRARIES ...] CORPUS folder): the target linked
# with libFuzzer's main into this folder, and the test that runs it over its corpus.
function(fuzz_program)
    cmake_parse_arguments(F "" "NAME;TEST;CORPUS" "OBJECTS;LIBRARIES" ${ARGN})
    set(program ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME})
    host_program(OUTPUT ${program} COMPILER ${FUZZ_CXX} FLAGS ${FUZZ_FLAGS} -fsanitize=fuzzer
                 OBJECTS ${F_OBJECTS} LIBRARIES ${F_LIBRARIES}
                 COMMENT "Linking the fuzz target ${F_NAME}")
    add_custom_target(${F_NAME} ALL DEPENDS ${program})
    add_test(NAME ${F_TEST}
             COMMAND /usr/bin/python3 ${FUZZ_SMOKE} ${program} ${F_CORPUS}
                     ${CMAKE_CURRENT_BINARY_DIR}/smoke/${F_NAME})
    set_tests_properties(${F_TEST} PROPERTIES TIMEOUT 120)
endfunction()

# The sources of a library target, with their full paths.
function(target_source_paths var target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(paths)
    foreach(source ${sources})
        if(IS_ABSOLUTE ${source})
            list(APPEND paths ${source})
        else()
            list(APPEND paths ${folder}/${source})
        endif()
    endforeach()
    set(${var} ${paths} PARENT_SCOPE)
endfunction()
