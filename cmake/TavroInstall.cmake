# Installs TAVRO like any other Linux program: the programs under bin, the documentation under
# share/doc/tavro, a menu entry and the icon in the hicolor theme, and the manual page; CPack turns
# the same install into a Debian package (scripts/package.sh).
include(GNUInstallDirs)
# The install step takes what the build made; it does not rebuild every test and benchmark first,
# so packing a built tree costs only the packing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(TAVRO_PROGRAMS tavro tavro-rigsim tavro-hamlog tavro-kmwpc)
foreach(_program IN LISTS TAVRO_PROGRAMS)
  if(NOT TARGET ${_program})
    message(FATAL_ERROR "The install needs the program ${_program}, which this configuration does not build")
  endif()
endforeach()
install(TARGETS ${TAVRO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TAVRO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavro)
install(FILES README.md DESTINATION ${TAVRO_DOC_DIR})
install(FILES packaging/copyright DESTINATION ${TAVRO_DOC_DIR})
# A Debian package without a changelog is an error; its entry carries the program's version.
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
find_program(TAVRO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${TAVRO_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_target(tavro-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${TAVRO_DOC_DIR})

# The menu entry; the program also takes its presence as the sign that it is installed.
install(FILES packaging/tavro.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

# Tools run during the build: a sanitizer build must not fail on what the toolkit keeps until exit.
set(_no_leak_check ASAN_OPTIONS=detect_leaks=0)

# The icon, drawn by the program's own code at each size it is made for.
add_executable(tavro-render-icons tools/iconrender/render_icons.cpp)
target_link_libraries(tavro-render-icons PRIVATE tavro_qt)
set(_icon_root ${PROJECT_BINARY_DIR}/icons/hicolor)
set(_icon_files)
# The sizes hicolor's index names (20x20 is not among them, so a desktop would never look there).
foreach(_size IN ITEMS 16 24 32 48 64 128 256)
  list(APPEND _icon_files ${_icon_root}/${_size}x${_size}/apps/tavro.png)
endforeach()
add_custom_command(OUTPUT ${_icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${_no_leak_check}
          $<TARGET_FILE:tavro-render-icons> ${_icon_root}
  DEPENDS tavro-render-icons
  COMMENT "Drawing the program icon for the hicolor theme")
add_custom_target(tavro-icons ALL DEPENDS ${_icon_files})
# Size by size, so nothing else the folder may hold from an older build goes along.
foreach(_size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${_icon_root}/${_size}x${_size}/apps/tavro.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()

# The manual page is the program's own --help, with the notes on ports and files beside it.
find_program(TAVRO_HELP2MAN help2man)
if(TAVRO_HELP2MAN)
  set(_man ${PROJECT_BINARY_DIR}/man/tavro.1)
  add_custom_command(OUTPUT ${_man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env ${_no_leak_check} ${TAVRO_HELP2MAN} --no-info --section=1 --source=TAVRO
            "--version-string=tavro ${PROJECT_VERSION}"
            "--name=rig-control bridge for amateur-radio stations"
            --include=${PROJECT_SOURCE_DIR}/packaging/tavro.h2m
            --output=${_man} $<TARGET_FILE:tavro>
    COMMAND ${TAVRO_GZIP} -9nf ${_man}
    DEPENDS tavro ${PROJECT_SOURCE_DIR}/packaging/tavro.h2m
    COMMENT "Making the manual page from tavro --help")
  add_custom_target(tavro-manpage ALL DEPENDS ${_man}.gz)
  install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual page (scripts/deps.sh installs it)")
endif()

# The helper programs' manual pages are written by hand: their usage lines are all they print.
set(_helper_pages)
foreach(_helper IN ITEMS tavro-rigsim tavro-hamlog tavro-kmwpc)
  set(_page ${PROJECT_BINARY_DIR}/man/${_helper}.1.gz)
  add_custom_command(OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/man/${_helper}.1 ${PROJECT_BINARY_DIR}/man/${_helper}.1
    COMMAND ${TAVRO_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/${_helper}.1
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${_helper}.1)
  list(APPEND _helper_pages ${_page})
endforeach()
add_custom_target(tavro-helper-manpages ALL DEPENDS ${_helper_pages})
install(FILES ${_helper_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# --- Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TAVRO developers <tavro@example.org>")
set(CPACK_PACKAGE_VENDOR "TAVRO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rig-control bridge for amateur-radio stations")
# CPack puts the summary first and turns the blank lines into Debian's paragraph marks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TAVRO keeps up to three transceivers (ICOM CI-V and three YAESU command
families on serial ports), the HAMLOG logging program and the operator's
own tuning panel on one frequency and one mode. It also serves Hamlib's
network rig control, so logging and digital-mode programs can follow.

Serial ports belong to the group dialout: add each user who runs TAVRO to
it (sudo adduser USER dialout) and log in again.

The package also holds a rig simulator (tavro-rigsim) and stand-ins for
HAMLOG and KMWpc (tavro-hamlog, tavro-kmwpc) for trying it without radios.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries come from the binaries themselves (dpkg-shlibdeps); the Japanese captions need a
# CJK font, which no binary names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
# The "Hamlib" rig kind talks to rigctld, which a station without such a rig does not need.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
