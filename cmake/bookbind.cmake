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
set(BOOKBIND_HEADERS
    ${BOOKBIND_DIR}/bind_error.hpp
    ${BOOKBIND_DIR}/book_identity.hpp
    ${BOOKBIND_DIR}/book_pack.hpp
    ${BOOKBIND_DIR}/book_upgrade.hpp
    ${BOOKBIND_DIR}/compiled_book.hpp
    ${BOOKBIND_DIR}/compiled_book_reader.hpp
    ${BOOKBIND_DIR}/file_io.hpp
    ${BOOKBIND_DIR}/icon_file.hpp
    ${BOOKBIND_DIR}/icon_group.hpp
    ${BOOKBIND_DIR}/launcher_resources.hpp
    ${BOOKBIND_DIR}/pe_checksum.hpp
    ${BOOKBIND_DIR}/pe_image.hpp
    ${BOOKBIND_DIR}/resource_directory.hpp
    ${BOOKBIND_DIR}/resource_section.hpp
    ${BOOKBIND_DIR}/string_table.hpp
    ${BOOKBIND_DIR}/system_files.hpp
    ${BOOKBIND_DIR}/system_path.hpp
    ${BOOKBIND_DIR}/text_encoding.hpp
    ${BOOKBIND_DIR}/version_block.hpp
    ${BOOKBIND_LAUNCHER_DIR}/loaded_strings.h
    ${BOOKBIND_LAUNCHER_DIR}/path_resource_layout.h
    ${BOOKBIND_LAUNCHER_DIR}/resource_ids.h
    ${BOOKBIND_REFHOST_DIR}/book_archive.h
    ${BOOKBIND_REFHOST_DIR}/book_file.h
    ${BOOKBIND_REFHOST_DIR}/script.h
    ${BOOKBIND_REFHOST_DIR}/text_util.h)

find_program(HOST_CXX NAMES c++ g++ REQUIRED)
set(BOOKBIND_HOST ${CMAKE_BINARY_DIR}/host/bookbind)
add_custom_command(
    OUTPUT ${BOOKBIND_HOST}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${HOST_CXX} -std=c++17 -O2 -Wall -Wextra -Werror
            -I${BOOKBIND_LAUNCHER_DIR} -I${BOOKBIND_REFHOST_DIR} -I${CMAKE_BINARY_DIR}/generated
            -o ${BOOKBIND_HOST}
            ${BOOKBIND_SOURCES}
    DEPENDS ${BOOKBIND_SOURCES} ${BOOKBIND_HEADERS} ${CMAKE_BINARY_DIR}/generated/project_version.h
    COMMENT "Building the host book binder"
    VERBATIM)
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
