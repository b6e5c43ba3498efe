# Programs for the build machine itself: the host binder (cmake/bookbind.cmake) and the fuzz
# targets (cmake/fuzz_targets.cmake). The tree's own compiler makes Windows programs, so these are
# custom commands, one per object, with the compiler and flags their caller gives.

# host_objects(VAR COMPILER compiler DIR folder SOURCES ... [FLAGS ...] FOR purpose): the sources
# compiled into folder; their objects go into VAR. Each object depends on the headers its source
# includes.
function(host_objects var)
    cmake_parse_arguments(H "" "COMPILER;DIR;FOR" "SOURCES;FLAGS" ${ARGN})
    set(objects)
    foreach(source ${H_SOURCES})
        # Named after the source's place in the tree: sound/x.cpp and tests/sound/x.cpp differ.
        get_filename_component(source ${source} ABSOLUTE)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        if(name MATCHES "^\\.\\.")
            get_filename_component(name ${source} NAME)
        endif()
        string(REGEX REPLACE "\\.[^.]*$" "" name ${name})
        string(REPLACE "/" "_" name ${name})
        set(object ${H_DIR}/${name}.o)
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${H_DIR}
            COMMAND ${H_COMPILER} ${H_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "Building ${name}.o for ${H_FOR}"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    set(${var} ${objects} PARENT_SCOPE)
endfunction()

# host_program(OUTPUT file COMPILER compiler OBJECTS ... [LIBRARIES ...] [FLAGS ...]
#              COMMENT text): the objects linked into file.
function(host_program)
    cmake_parse_arguments(H "" "OUTPUT;COMPILER;COMMENT" "OBJECTS;LIBRARIES;FLAGS" ${ARGN})
    add_custom_command(
        OUTPUT ${H_OUTPUT}
        COMMAND ${H_COMPILER} ${H_FLAGS} ${H_OBJECTS} ${H_LIBRARIES} -o ${H_OUTPUT}
        DEPENDS ${H_OBJECTS}
        COMMENT ${H_COMMENT}
        VERBATIM)
endfunction()
