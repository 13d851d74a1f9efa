# What `cmake --install` puts in place, and the Debian package CPack builds
# from it: the program, orinote-book, their manual pages, orinote-book's bash
# completion, the desktop entry, its icon and its AppStream metainfo, and the
# copyright file, nothing else.
include(GNUInstallDirs)

install(TARGETS orinote orinote-book RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orinote.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME orinote.svg)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/orinote.1 ${PROJECT_SOURCE_DIR}/packaging/man/orinote-book.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/orinote-book
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.orinote.Orinote.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's place, named after the package (CMAKE_INSTALL_DOCDIR is the project's).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orinote)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orinote)
set(CPACK_PACKAGE_VENDOR "Orinote")
set(CPACK_PACKAGE_CONTACT "Orinote maintainers <orinote@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal lists with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps personal lists (friends, business contacts, notes) in plain column\n files in code page 932, in the folder the program starts in; from the\n menu, in Orinote inside the documents folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries (Qt's X11 plugin comes with libqt6gui6) are found by
# dpkg-shlibdeps; the Japanese font the windows use is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Explicit: the pictures are SVG, and this must not hinge on the linker; Qt's
# own texts (context menus, standard buttons) come in Japanese from the
# translations package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6svg6 (>= 6.4), qt6-translations-l10n")
# Stands in for the narrow Latin font some captions ask for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
include(CPack)
