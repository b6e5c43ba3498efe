# The book binder, one portable source set built twice: as bookbind.exe for
# users (tools/bookbind) and here for the build host, where the launcher's
# post-link step and the host-side tests run it.
set(BOOKBIND_DIR ${PROJECT_SOURCE_DIR}/tools/bookbind)
# The launcher's resource names, path-resource layout and string ids, from the headers it is
# built from.
set(BOOKBIND_LAUNCHER_DIR ${PROJECT_SOURCE_DIR}/launcher)
# The reference runtime's book format and script reader, which `pack` writes and judges by.
set(BOOKBIND_REFHOST_DIR ${PROJECT_SOURCE_DIR}/tools/refhost)
# Everything but the command line, which the fuzz targets build on as well.
set(BOOKBIND_LIBRARY_SOURCES
    ${BOOKBIND_DIR}/book_identity.cpp
    ${BOOKBIND_DIR}/book_pack.cpp
    ${BOOKBIND_DIR}/book_upgrade.cpp
    ${BOOKBIND_DIR}/compiled_book.cpp
    ${BOOKBIND_DIR}/compiled_book_reader.cpp
    ${BOOKBIND_DIR}/file_io.cpp
    ${BOOKBIND_DIR}/icon_file.cpp
    ${BOOKBIND_DIR}/icon_group.cpp
    ${BOOKBIND_DIR}/launcher_resources.cpp
    ${BOOKBIND_DIR}/pe_checksum.cpp
    ${BOOKBIND_DIR}/pe_image.cpp
    ${BOOKBIND_DIR}/resource_directory.cpp
    ${BOOKBIND_DIR}/resource_section.cpp
    ${BOOKBIND_DIR}/string_table.cpp
    ${BOOKBIND_DIR}/system_files_host.cpp
    ${BOOKBIND_DIR}/system_files_windows.cpp
    ${BOOKBIND_DIR}/system_path.cpp
    ${BOOKBIND_DIR}/text_encoding.cpp
    ${BOOKBIND_DIR}/version_block.cpp
    ${BOOKBIND_REFHOST_DIR}/book_archive.cpp
    ${BOOKBIND_REFHOST_DIR}/script.cpp
    ${BOOKBIND_REFHOST_DIR}/text_util.cpp)
set(BOOKBIND_SOURCES ${BOOKBIND_DIR}/main.cpp ${BOOKBIND_LIBRARY_SOURCES})

# Built for this machine from the same sources, every object with the headers it includes as
# its dependencies.
find_program(HOST_CXX NAMES c++ g++ REQUIRED)
set(BOOKBIND_HOST ${CMAKE_BINARY_DIR}/host/bookbind)
set(BOOKBIND_HOST_FLAGS -std=c++${CMAKE_CXX_STANDARD} -O2 ${WARNING_OPTIONS})
host_objects(bookbind_host_objects COMPILER ${HOST_CXX} DIR ${CMAKE_BINARY_DIR}/host/objects
    SOURCES ${BOOKBIND_SOURCES}
    FLAGS ${BOOKBIND_HOST_FLAGS} -I${BOOKBIND_LAUNCHER_DIR} -I${BOOKBIND_REFHOST_DIR}
          -I${CMAKE_BINARY_DIR}/generated
    FOR "the host book binder")
host_program(OUTPUT ${BOOKBIND_HOST} COMPILER ${HOST_CXX} FLAGS ${BOOKBIND_HOST_FLAGS}
    OBJECTS ${bookbind_host_objects} COMMENT "Linking the host book binder")
add_custom_target(bookbind_host ALL DEPENDS ${BOOKBIND_HOST})

# bookbind_finish(target): after every link of the launcher `target`, cut it
# to its sections, record its length as the book location and write its
# header checksum.
function(bookbind_finish target)
    add_dependencies(${target} bookbind_host)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${BOOKBIND_HOST} finish $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
