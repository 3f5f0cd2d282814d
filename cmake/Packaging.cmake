# The Debian package: what `cmake --install` puts where, the files made for
# it at build time (PNG icons from the SVG, gzipped man pages and changelog)
# and the CPack settings. `make package` builds qv27k_<version>_<arch>.deb.
#
# The programs' own install(TARGETS) rules are in src/app, src/cli, src/sim.

include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(QV27K_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(QV27K_PACKAGE_FILES_DIR ${CMAKE_CURRENT_BINARY_DIR}/package-files)
set(QV27K_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qv27k)
set(QV27K_ICON_SIZES 16 32 48 64 128 256)
set(QV27K_APPSTREAM_ID org.qv27k.Manager)

# Made at build time: the PNG icons, the man pages and the changelog gzipped
# as Debian ships them (-n: no name or time inside, the same bytes each build).
set(package_files)
find_program(QV27K_RSVG_CONVERT rsvg-convert)
if(QV27K_RSVG_CONVERT)
  foreach(size IN LISTS QV27K_ICON_SIZES)
    set(png ${QV27K_PACKAGE_FILES_DIR}/icons/${size}x${size}/qv27k-manager.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QV27K_PACKAGE_FILES_DIR}/icons/${size}x${size}
      COMMAND ${QV27K_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QV27K_PACKAGING_DIR}/icons/qv27k-manager.svg
      DEPENDS ${QV27K_PACKAGING_DIR}/icons/qv27k-manager.svg
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND package_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert (Debian: librsvg2-bin) not found: the package gets no PNG icons")
endif()

function(qv27k_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && gzip -9n < \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(package_files ${package_files} ${output} PARENT_SCOPE)
endfunction()

foreach(page qv27k qv27k-manager qv27k-sim)
  qv27k_gzip(${QV27K_PACKAGING_DIR}/man/${page}.1 ${QV27K_PACKAGE_FILES_DIR}/man/${page}.1.gz)
  install(FILES ${QV27K_PACKAGE_FILES_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# A native package's changelog: this version, dated by the build (or by
# SOURCE_DATE_EPOCH, which string(TIMESTAMP) follows, for the same bytes).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QV27K_PACKAGE_MAINTAINER "QV27K PLU manager developers <qv27k@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
file(CONFIGURE OUTPUT ${QV27K_PACKAGE_FILES_DIR}/changelog CONTENT
"qv27k (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION} of the QV27K PLU manager.

 -- ${QV27K_PACKAGE_MAINTAINER}  ${changelog_date}
")
qv27k_gzip(${QV27K_PACKAGE_FILES_DIR}/changelog ${QV27K_PACKAGE_FILES_DIR}/changelog.gz)

add_custom_target(qv27k-package-files ALL DEPENDS ${package_files})

# The shipped files as they are in the tree.
install(FILES lang/qv27k-manager.LNG lang/qv27k-manager.pl.LNG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/qv27k/lang)
install(FILES ${QV27K_PACKAGING_DIR}/desktop/qv27k-manager.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QV27K_PACKAGING_DIR}/icons/qv27k-manager.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QV27K_PACKAGING_DIR}/appstream/${QV27K_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QV27K_PACKAGING_DIR}/completion/qv27k
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# systemd looks for user units in /usr/lib/systemd/user, whatever the
# architecture's library folder is.
install(FILES ${QV27K_PACKAGING_DIR}/systemd/qv27k-collect.service
              ${QV27K_PACKAGING_DIR}/systemd/qv27k-collect.timer
        DESTINATION lib/systemd/user)
install(FILES ${QV27K_PACKAGING_DIR}/systemd/collect.env.example
              ${QV27K_PACKAGING_DIR}/debian/copyright
              ${QV27K_PACKAGE_FILES_DIR}/changelog.gz
        DESTINATION ${QV27K_DOC_DIR})

# CPack: one Debian package with everything above.
# cpack installs what is built; `make package` builds the programs and the
# files above first, not the tests and benchmarks of the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv27k)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QV27K PLU manager developers")
set(CPACK_PACKAGE_CONTACT "${QV27K_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV27K_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so not found in the binaries: the archive's SQL
# drivers (SQLite file, PostgreSQL server) and the platform plugins of the GUI.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"manager for the QV27K fiscal cash register
Keeps the cash register's articles on the PC and fetches its reports, over
the serial (RS-232) line the register is joined to the PC by.
.
Shop keepers edit the PLU table (3000 articles), the 8 departments and the
50 returnable packages in grids, send them to the register with a preview
of every change and a backup of what it held, and read them back. The
daily, cashier, cash, PLU, department and recycling reports are fetched,
kept, shown, printed and added up, and a report archive answers questions
across days and registers. Service technicians test the line, find the
port and look after the register.
.
The package holds the desktop manager (qv27k-manager, English and Polish),
the same exchanges on the command line for scripts (qv27k, with a nightly
collection timer for systemd) and a simulated register (qv27k-sim) for
trying everything out without one.")

include(CPack)
