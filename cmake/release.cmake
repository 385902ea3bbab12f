# Installing and packaging: the program with its manual page, README,
# installation guide (FERNWICK.DOC) and systemd units, and the door kit for
# other doors (its one header, static libraries, CMake package, pkg-config
# file, manual page, guide and examples); each package with its copyright
# file and changelog. Included from the top CMakeLists.txt.

# Debian keeps libraries in the multiarch folder (lib/x86_64-linux-gnu),
# where the compiler, pkg-config and CMake look under /usr and /usr/local
# alike. GNUInstallDirs chooses it for the prefix /usr alone, but the
# packages install under /usr whatever prefix the build was configured
# with; so the kit's libraries go there whenever the compiler names its
# architecture, unless CMAKE_INSTALL_LIBDIR is given. A build folder that
# GNUInstallDirs set to plain "lib" before is moved over once.
if(CMAKE_LIBRARY_ARCHITECTURE)
  get_property(quillbox_libdir_type CACHE CMAKE_INSTALL_LIBDIR PROPERTY TYPE)
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR OR (NOT DEFINED QUILLBOX_MULTIARCH_LIBDIR
      AND CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND NOT quillbox_libdir_type STREQUAL "UNINITIALIZED"))
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
      "Object code libraries (lib/${CMAKE_LIBRARY_ARCHITECTURE})" FORCE)
  endif()
  set(QUILLBOX_MULTIARCH_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE INTERNAL
    "The multiarch library folder, once chosen")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The package version is the project's version, or the version of a release
# tag vX.Y.Z standing on the commit being built.
set(QUILLBOX_PACKAGE_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} describe --tags --exact-match --match "v[0-9]*" HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE quillbox_tag OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE quillbox_tag_result ERROR_QUIET)
  if(quillbox_tag_result EQUAL 0 AND quillbox_tag MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
    set(QUILLBOX_PACKAGE_VERSION ${CMAKE_MATCH_1})
  endif()
endif()
if(NOT QUILLBOX_PACKAGE_VERSION VERSION_EQUAL PROJECT_VERSION)
  message(STATUS "Release tag v${QUILLBOX_PACKAGE_VERSION} differs from the project version ${PROJECT_VERSION}")
endif()

# ---------------------------------------------------------------- the program

install(TARGETS quillbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# Manual pages are installed compressed, as man-db and Debian expect them:
# docs/quillbox.<section> into the section's folder, with the component.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(quillbox_manual_page section component)
  set(page ${PROJECT_SOURCE_DIR}/docs/quillbox.${section})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/quillbox.${section}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing the manual page quillbox(${section})"
    VERBATIM)
  add_custom_target(quillbox_manpage_${section} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
quillbox_manual_page(1 program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

# FERNWICK.DOC, the installation guide the start-up error report names: the
# manual page as DOS text.
find_program(GROFF_EXECUTABLE groff REQUIRED)
set(QUILLBOX_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/FERNWICK.DOC)
add_custom_command(
  OUTPUT ${QUILLBOX_GUIDE}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_EXECUTABLE} -DMANPAGE=${PROJECT_SOURCE_DIR}/docs/quillbox.1
    -DOUTPUT=${QUILLBOX_GUIDE} -P ${PROJECT_SOURCE_DIR}/cmake/fernwick.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quillbox.1 ${PROJECT_SOURCE_DIR}/cmake/fernwick.cmake
  COMMENT "Rendering the manual page as FERNWICK.DOC"
  VERBATIM)
add_custom_target(quillbox_guide ALL DEPENDS ${QUILLBOX_GUIDE})
install(FILES ${QUILLBOX_GUIDE} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

# The door on a port of its own: a socket unit that starts one service
# instance per connection.
install(FILES systemd/quillbox.socket systemd/quillbox@.service
  DESTINATION lib/systemd/system COMPONENT program)

# ---------------------------------------------------------------- the door kit

# A door includes <quillbox/door.h> and links quillbox::kit, which brings
# the library under it: the door library, the virtual PC and the cores, each
# a static library named for the project, and the system's libtinfo by name.
# Only the kit's header is installed: the library underneath, its session
# record, its serial driver and the PC's ports and vectors stay inside.
set_target_properties(quillbox_kit PROPERTIES OUTPUT_NAME quillbox-kit EXPORT_NAME kit)
set_target_properties(door PROPERTIES OUTPUT_NAME quillbox-door EXPORT_NAME door)
set_target_properties(door_platform PROPERTIES OUTPUT_NAME quillbox-pc EXPORT_NAME pc)
set_target_properties(quillbox_core PROPERTIES OUTPUT_NAME quillbox-core EXPORT_NAME core)
add_library(quillbox::door ALIAS door)
add_library(quillbox::pc ALIAS door_platform)
add_library(quillbox::core ALIAS quillbox_core)
target_include_directories(quillbox_kit PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(FILES kit/quillbox/door.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillbox COMPONENT development)

install(TARGETS quillbox_kit door door_platform quillbox_core EXPORT quillbox-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

# The CMake package: every path in it is relative to where it lies, so a
# prefix moved elsewhere still works.
set(QUILLBOX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quillbox)
install(EXPORT quillbox-targets NAMESPACE quillbox:: DESTINATION ${QUILLBOX_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(cmake/quillbox-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/quillbox-config.cmake
  INSTALL_DESTINATION ${QUILLBOX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quillbox-config-version.cmake
  VERSION ${QUILLBOX_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillbox-config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/quillbox-config-version.cmake
  DESTINATION ${QUILLBOX_CMAKE_DIR} COMPONENT development)

# The pkg-config file finds the prefix from where it lies too.
set(QUILLBOX_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUILLBOX_PKGCONFIG_TO_PREFIX /${QUILLBOX_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" QUILLBOX_PKGCONFIG_TO_PREFIX "${QUILLBOX_PKGCONFIG_TO_PREFIX}")
configure_file(cmake/quillbox.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quillbox.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillbox.pc DESTINATION ${QUILLBOX_PKGCONFIG_DIR}
  COMPONENT development)

# The door author's manual page, section 3, and the guide it is the source
# of (scripts/door-guide keeps docs/writing-a-door.md made from it), with
# the example doors, in the -dev package's documentation folder.
quillbox_manual_page(3 development)
set(QUILLBOX_DEV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillbox-dev)
install(FILES docs/writing-a-door.md DESTINATION ${QUILLBOX_DEV_DOCDIR} COMPONENT development)
install(DIRECTORY examples/greeter examples/guess DESTINATION ${QUILLBOX_DEV_DOCDIR}/examples
  COMPONENT development)

# ---------------------------------------------------------------- licence and changelog

# The maintainer named in both packages and their changelogs. The default is
# a placeholder; whoever builds packages to hand out sets their own.
set(QUILLBOX_MAINTAINER_PLACEHOLDER "QUILLBOX packager <packager@quillbox.invalid>")
set(QUILLBOX_MAINTAINER "${QUILLBOX_MAINTAINER_PLACEHOLDER}" CACHE STRING
  "Maintainer of the Debian packages, as: Name <address>")
if(QUILLBOX_MAINTAINER STREQUAL QUILLBOX_MAINTAINER_PLACEHOLDER)
  message(STATUS "Packages name the placeholder maintainer ${QUILLBOX_MAINTAINER}; "
    "set -DQUILLBOX_MAINTAINER=\"Name <address>\" for packages you hand out")
endif()

# Each package's documentation folder holds the machine-readable copyright
# file, made from LICENSE, and the changelog, made from NEWS.
set(QUILLBOX_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/copyright)
add_custom_command(
  OUTPUT ${QUILLBOX_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${QUILLBOX_COPYRIGHT}
    -P ${PROJECT_SOURCE_DIR}/cmake/copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/copyright.cmake
  COMMENT "Writing the packages' copyright file from LICENSE"
  VERBATIM)
set(QUILLBOX_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_command(
  OUTPUT ${QUILLBOX_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS -DOUTPUT=${QUILLBOX_CHANGELOG}
    -DPACKAGE=quillbox -DVERSION=${QUILLBOX_PACKAGE_VERSION} -DMAINTAINER=${QUILLBOX_MAINTAINER}
    -P ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
  COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${QUILLBOX_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
  COMMENT "Writing the packages' changelog from NEWS"
  VERBATIM)
add_custom_target(quillbox_package_docs ALL DEPENDS ${QUILLBOX_COPYRIGHT} ${QUILLBOX_CHANGELOG}.gz)
install(FILES ${QUILLBOX_COPYRIGHT} ${QUILLBOX_CHANGELOG}.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillbox COMPONENT program)
install(FILES ${QUILLBOX_COPYRIGHT} ${QUILLBOX_CHANGELOG}.gz
  DESTINATION ${QUILLBOX_DEV_DOCDIR} COMPONENT development)

# ---------------------------------------------------------------- Debian packages

# Two packages: quillbox (the program, for sysops) and quillbox-dev (the
# library, for door authors).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VERSION ${QUILLBOX_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "QUILLBOX")
set(CPACK_PACKAGE_CONTACT "${QUILLBOX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Both packages come from one source, whose changelog they carry.
set(CPACK_DEBIAN_PACKAGE_SOURCE quillbox)
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it in front of each
# description; the first line of each description below is its summary.

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillbox)
# The program loads libtinfo itself, at the sysop's first key
# (platform/host/terminal_keys.cpp), so the shared-library scan does not
# see it.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libtinfo6")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "BBS door: a thought for the next caller
QUILLBOX is a door program for bulletin-board systems on Linux. It shows
the thought the previous caller left and lets this caller leave one for
the next, screened against the sysop's bad-word list. It reads fourteen
drop-file layouts and talks to the caller on a serial line, a pty or a
socket, mirrored on the sysop's local screen.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME quillbox-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libncurses-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "BBS door kit of QUILLBOX (static libraries and header)
The door kit under QUILLBOX, for writing other BBS doors in C++: one
header and its static libraries for the BBS's command line and fourteen
drop-file kinds, the caller on a serial line, a pty, a socket or standard
input and output, mirrored on the sysop's screen, keys from both sides,
colours, paging, a status line, the time limit and the sysop's keys.
With a CMake package (find_package(quillbox)), a pkg-config file, the
quillbox(3) manual page, a guide and two example doors.")

include(CPack)
