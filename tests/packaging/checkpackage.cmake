# Builds the .deb into OUT and checks its contents and dependencies.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND cpack --config "${CONFIG}" -B "${OUT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB deb "${OUT}/orinote_*.deb")
if(NOT result EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()

execute_process(COMMAND dpkg-deb --contents "${deb}" OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${listing}")
string(REPLACE "\n" "" files "${files}")
set(expected
    ./usr/bin/orinote
    ./usr/bin/orinote-book
    ./usr/share/applications/orinote.desktop
    ./usr/share/bash-completion/completions/orinote-book
    ./usr/share/doc/orinote/copyright
    ./usr/share/icons/hicolor/scalable/apps/orinote.svg
    ./usr/share/man/man1/orinote-book.1
    ./usr/share/man/man1/orinote.1
    ./usr/share/metainfo/org.orinote.Orinote.metainfo.xml)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "package files differ\n  got:      ${files}\n  expected: ${expected}")
endif()

execute_process(COMMAND dpkg-deb --field "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(package libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 fonts-ipafont-gothic
        qt6-translations-l10n)
    if(NOT depends MATCHES "(^|, )${package}( |,|\n|$)")
        message(FATAL_ERROR "the package does not depend on ${package}: ${depends}")
    endif()
endforeach()

# Its programs search for libraries nowhere but the system's places.
file(REMOVE_RECURSE "${OUT}/unpacked")
execute_process(COMMAND dpkg-deb --extract "${deb}" "${OUT}/unpacked" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --extract failed: ${result}")
endif()
foreach(program orinote orinote-book)
    execute_process(COMMAND "${READELF}" -d -W "${OUT}/unpacked/usr/bin/${program}"
        OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
        message(FATAL_ERROR "the package's ${program} has a library search path (${result}): ${CMAKE_MATCH_0}")
    endif()
endforeach()
