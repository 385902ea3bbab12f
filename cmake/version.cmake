# The version a build carries: X.Y.Z when a release tag vX.Y.Z stands on
# the commit built; otherwise a snapshot of the last release before it,
#   X.Y.Z+gitYYYYMMDD.HHMMSS.<short hash>
# from the commit's date and time (UTC), which dpkg sorts after X.Y.Z and
# before the next release, and one snapshot after an earlier one. With no
# release tag yet X.Y.Z is the project's version; outside a git checkout
# (a source tarball) the version is the project's version.
#
# Included from the top CMakeLists.txt: sets QUILLBOX_PACKAGE_VERSION from
# PROJECT_VERSION. As a script it prints the version, for debian/rules and
# the package checks:
#   cmake -DTOP=<source folder> -P cmake/version.cmake

function(quillbox_version top project_version out)
  set(version ${project_version})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${top}/.git)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} describe --tags --exact-match --match "v[0-9]*" HEAD
      WORKING_DIRECTORY ${top}
      OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE tag_result ERROR_QUIET)
    if(tag_result EQUAL 0 AND tag MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
    execute_process(
      COMMAND ${GIT_EXECUTABLE} describe --tags --abbrev=0 --match "v[0-9]*.[0-9]*.[0-9]*" HEAD
      WORKING_DIRECTORY ${top}
      OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE tag_result ERROR_QUIET)
    if(tag_result EQUAL 0 AND tag MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
      set(version ${CMAKE_MATCH_1})
    endif()
    set(ENV{TZ} UTC)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd.%h --date=format-local:%Y%m%d.%H%M%S HEAD
      WORKING_DIRECTORY ${top}
      OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE stamp_result ERROR_QUIET)
    if(NOT stamp_result EQUAL 0 OR NOT stamp MATCHES "^[0-9]+\\.[0-9]+\\.[0-9a-f]+$")
      message(FATAL_ERROR "version.cmake: git could not date the commit in ${top}")
    endif()
    set(version "${version}+git${stamp}")
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED TOP)
    message(FATAL_ERROR "version.cmake: TOP is not set")
  endif()
  file(STRINGS ${TOP}/CMakeLists.txt project_line REGEX "^project\\(quillbox VERSION ")
  if(NOT project_line MATCHES "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "version.cmake: no project version in ${TOP}/CMakeLists.txt")
  endif()
  quillbox_version(${TOP} ${CMAKE_MATCH_1} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
else()
  quillbox_version(${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} QUILLBOX_PACKAGE_VERSION)
endif()
