# Installing and packaging: the program with its manual page, README,
# installation guide (FERNWICK.DOC) and systemd units, and the door kit for
# other doors (its one header, static libraries, CMake package, pkg-config
# file, manual page, guide and examples). Included from the top
# CMakeLists.txt; debian/ makes the Debian packages from this install.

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

# The version the packages carry (QUILLBOX_PACKAGE_VERSION, from
# cmake/version.cmake, included at the top); the CMake package's version
# file takes its release part, as CMake compares numbers only.
string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" QUILLBOX_RELEASE_VERSION "${QUILLBOX_PACKAGE_VERSION}")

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
# instance per connection. The folder is under the prefix unless given
# (the Debian package gives the system's own, /lib/systemd/system on
# Debian 12, where its maintainer scripts look for units).
set(QUILLBOX_SYSTEMD_UNITDIR lib/systemd/system CACHE PATH
  "Where the systemd units are installed (relative to the prefix, or absolute)")
install(FILES systemd/quillbox.socket systemd/quillbox@.service
  DESTINATION ${QUILLBOX_SYSTEMD_UNITDIR} COMPONENT program)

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
  VERSION ${QUILLBOX_RELEASE_VERSION} COMPATIBILITY SameMajorVersion)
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
install(DIRECTORY examples/greeter examples/guess examples/oneliners DESTINATION ${QUILLBOX_DEV_DOCDIR}/examples
  COMPONENT development)
