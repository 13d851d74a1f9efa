# Installs the build into PREFIX and checks what arrived there.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected
    bin/orinote
    bin/orinote-book
    share/applications/orinote.desktop
    share/bash-completion/completions/orinote-book
    share/doc/orinote/copyright
    share/icons/hicolor/scalable/apps/orinote.svg
    share/man/man1/orinote-book.1
    share/man/man1/orinote.1
    share/metainfo/org.orinote.Orinote.metainfo.xml)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed files differ\n  got:      ${installed}\n  expected: ${expected}")
endif()

foreach(program orinote orinote-book)
    execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "bin/${program} is not executable")
    endif()
endforeach()
# They link only system libraries, so they search nowhere else for them.
foreach(program orinote orinote-book)
    execute_process(COMMAND "${READELF}" -d -W "${PREFIX}/bin/${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
        message(FATAL_ERROR "bin/${program} has a library search path (${result}): ${CMAKE_MATCH_0}")
    endif()
endforeach()
# The installed command-line program runs on its own and speaks Japanese.
execute_process(COMMAND "${PREFIX}/bin/orinote-book" --help
    RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "^使い方: orinote-book")
    message(FATAL_ERROR "bin/orinote-book --help failed (${result}):\n${help}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
        "${SOURCE_DIR}/resources/icons/app.svg"
        "${PREFIX}/share/icons/hicolor/scalable/apps/orinote.svg"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed icon is not the window icon")
endif()

set(desktop "${PREFIX}/share/applications/orinote.desktop")
execute_process(COMMAND "${VALIDATE}" "${desktop}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
endif()
# A Japanese name in the menu, words to find it by in both languages, the
# book files in the documents folder, and a start the desktop can follow.
file(READ "${desktop}" entry)
foreach(line "Name[ja]=オリノート" "Exec=orinote --documents" "StartupNotify=true" "StartupWMClass=orinote")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks: ${line}")
    endif()
endforeach()
foreach(key "Keywords" "Keywords\\[ja\\]")
    if(NOT entry MATCHES "\n${key}=[^\n;]+;[^\n]+\n")
        message(FATAL_ERROR "desktop entry lacks ${key}= with words")
    endif()
endforeach()

# The metainfo software centres read, strictly valid and naming the menu entry.
set(metainfo "${PREFIX}/share/metainfo/org.orinote.Orinote.metainfo.xml")
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ "${metainfo}" component)
if(NOT result EQUAL 0 OR NOT component MATCHES "<launchable type=\"desktop-id\">orinote.desktop</launchable>")
    message(FATAL_ERROR "appstreamcli validate (${result}):\n${output}")
endif()

# A machine-readable copyright file, as Debian's policy asks.
file(STRINGS "${PREFIX}/share/doc/orinote/copyright" copyright)
list(GET copyright 0 format)
if(NOT format STREQUAL "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
   OR NOT copyright MATCHES "Files: \\*;Copyright: [^;]+;License: [^;]+")
    message(FATAL_ERROR "share/doc/orinote/copyright is not in the machine-readable format")
endif()

# The program answers its options without a display and leaves no trace.
file(REMOVE_RECURSE "${PREFIX}/work")
file(MAKE_DIRECTORY "${PREFIX}/work")
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${PREFIX}/bin/orinote" --help
    WORKING_DIRECTORY "${PREFIX}/work" RESULT_VARIABLE result OUTPUT_VARIABLE usage)
file(GLOB left "${PREFIX}/work/*" "${PREFIX}/work/.*")
if(NOT result EQUAL 0 OR NOT usage MATCHES "^使い方: orinote " OR left)
    message(FATAL_ERROR "bin/orinote --help (${result}) left ${left}:\n${usage}")
endif()

# The manual pages read in Japanese with man, each naming its program.
foreach(page orinote orinote-book)
    execute_process(COMMAND env LANG=C.UTF-8 MANWIDTH=80 man -l "${PREFIX}/share/man/man1/${page}.1"
        RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    string(FIND "${text}" "名前\n       ${page} -" named)
    # groff does not break Japanese text between characters and says so; any other warning counts.
    string(REGEX REPLACE "[^\n]*warning[^\n]*(can't break|cannot adjust) line[^\n]*" "" errors "${errors}")
    string(STRIP "${errors}" errors)
    if(NOT result EQUAL 0 OR named EQUAL -1 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "man ${page} (${result}):\n${text}\n${errors}")
    endif()
endforeach()
# Every option orinote-book --help lists has its place in the manual page.
execute_process(COMMAND env LANG=C.UTF-8 MANWIDTH=200 man -l "${PREFIX}/share/man/man1/orinote-book.1"
    OUTPUT_VARIABLE manual)
string(REGEX MATCHALL "\n  (-[a-z], )?--[a-z]+" listed "${help}")
foreach(option IN LISTS listed)
    string(REGEX REPLACE ".*(--[a-z]+)$" "\\1" option "${option}")
    string(FIND "${manual}" "${option}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manual page lacks ${option}")
    endif()
endforeach()

# The completion offers the commands, and the values an option takes.
execute_process(COMMAND bash "${SOURCE_DIR}/tests/packaging/checkcompletion.sh"
        "${PREFIX}/share/bash-completion/completions/orinote-book"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "bash completion:\n${output}")
endif()
