# Installing and packaging: both programs, the help file, the desktop entry,
# the icon in the theme sizes, the AppStream metainfo and the man pages, each
# in its usual place, and a .deb built from the same tree.
set(install_sources ${PROJECT_SOURCE_DIR}/app/install)
set(app_id org.quorvel.quorvel)

# The build keeps its debugging information for the developer; an
# installation has no use for it (26 MB of programs instead of a few), so
# the programs are stripped as "cmake --install --strip" would.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS quorv32 quorv16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for it beside itself, then here (see core/ui/CMakeLists.txt).
install(FILES ${PROJECT_SOURCE_DIR}/app/quorvel.hlp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel RENAME Quorvel.hlp)

install(FILES ${install_sources}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${install_sources}/${app_id}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/install/${app_id}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/install/${app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The same pictures the program carries, drawn from one SVG.
set(icon_dir ${PROJECT_SOURCE_DIR}/core/ui/icons)
foreach(size 16 32 48 64 128 256)
  install(FILES ${icon_dir}/quorvel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvel.png)
endforeach()
install(FILES ${icon_dir}/quorvel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# quorv16 is the same program; its page points at quorv32's. Pages are
# installed compressed, as man and Debian expect them.
configure_file(${install_sources}/quorv32.1.in ${PROJECT_BINARY_DIR}/install/quorv32.1 @ONLY)
configure_file(${install_sources}/quorv16.1 ${PROJECT_BINARY_DIR}/install/quorv16.1 COPYONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page quorv32.1 quorv16.1)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/install/${page}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/install/${page}
    DEPENDS ${PROJECT_BINARY_DIR}/install/${page}
    VERBATIM)
  list(APPEND man_pages ${PROJECT_BINARY_DIR}/install/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian wants both with every package: the copyright of what it holds,
# and its changelog, compressed (a native package keeps it as changelog.gz).
set(QUORVEL_PACKAGE_CONTACT "Quorvel maintainers <maintainers@quorvel.org>" CACHE STRING
    "Who answers for the package: its Maintainer field and changelog signature")
# The changelog's date in the form Debian reads, from the release day.
execute_process(COMMAND date -u -R -d "${QUORVEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUORVEL_RELEASE_STAMP OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
configure_file(${install_sources}/changelog.in ${PROJECT_BINARY_DIR}/install/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/install/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/install/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/install/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/install/changelog.gz)
install(FILES ${install_sources}/copyright ${PROJECT_BINARY_DIR}/install/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chat on a local network through a shared directory")
# The package's long description; CPack puts the summary above it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quorvel is a chat program for a local area network that needs no server.\n"
       "Every running copy works on one shared directory on a file server, and all\n"
       "talk goes through small files there.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The build keeps its debugging information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them; the
# platform plugin Qt loads at run time is not among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Only the programs and their files; the libraries and tests of the build
# are not installed.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
