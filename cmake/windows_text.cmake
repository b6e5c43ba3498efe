# The release's text files as Windows users open them: CRLF line ends and plain ASCII, which
# every Notepad shows, Windows 95's too (it knows neither LF alone nor UTF-8). The pages keep
# their typography in the repository; the few marks below are spelled in ASCII, and any other
# character outside ASCII is refused with its file and line, so that no text reaches a user
# garbled.
set(WINDOWS_TEXT_SPELLINGS
    "—=--" "–=-" "−=-" "×=x" "→=->" "‘='" "’='"
    "“=\"" "”=\"" "…=..." "≤=<=" "≥=>=" "±=+/-" " = ")

# windows_text(SOURCE DESTINATION): writes SOURCE to DESTINATION in that form.
function(windows_text source destination)
    file(READ ${source} text)
    foreach(spelling ${WINDOWS_TEXT_SPELLINGS})
        string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1" mark "${spelling}")
        string(REGEX REPLACE "^([^=]*)=(.*)$" "\\2" ascii "${spelling}")
        string(REPLACE "${mark}" "${ascii}" text "${text}")
    endforeach()
    string(REGEX MATCH "[^\t\n\r -~]" outside "${text}")
    if(outside)
        string(FIND "${text}" "${outside}" at)
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" lines "${before}")
        list(LENGTH lines line)
        math(EXPR line "${line} + 1")
        message(FATAL_ERROR "${source}:${line}: a character outside ASCII; the release's texts "
                            "are plain ASCII so that every Windows editor shows them")
    endif()
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    message(STATUS "Installing: ${destination}")
    file(WRITE ${destination} "${text}")
endfunction()

# install_windows_text(FILES file... DESTINATION folder [RENAME name]): installs each file as
# windows_text() writes it.
function(install_windows_text)
    cmake_parse_arguments(T "" "DESTINATION;RENAME" "FILES" ${ARGN})
    foreach(source ${T_FILES})
        get_filename_component(source ${source} ABSOLUTE)
        get_filename_component(name ${source} NAME)
        if(T_RENAME)
            set(name ${T_RENAME})
        endif()
        install(CODE "include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")
windows_text(\"${source}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${T_DESTINATION}/${name}\")")
    endforeach()
endfunction()
