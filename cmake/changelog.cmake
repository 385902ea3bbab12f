# Turns the release notes (NEWS) into a Debian changelog: one entry per
# "QUILLBOX <version> (<yyyy-mm-dd>)" heading, its "  * " items as the
# changes, signed by the packager on the release date.
#   cmake -DNEWS=NEWS -DOUTPUT=changelog -DPACKAGE=quillbox -DVERSION=1.5.0
#         -DMAINTAINER="Name <address>" -P cmake/changelog.cmake
# VERSION is the version being packaged: the newest entry must be for it.
# A snapshot version X.Y.Z+gitYYYYMMDD.HHMMSS.<hash> (cmake/version.cmake)
# gets an entry of its own, dated with its commit, above the entries up to
# release X.Y.Z, which must be the newest of them; entries for later
# releases, still to come, are left out.
foreach(var NEWS OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "changelog.cmake: ${var} is not set")
  endif()
endforeach()

# An RFC 5322 date, UTC, at midnight or at the time hhmmss; the weekday by
# Sakamoto's method.
function(rfc_date iso time out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "${NEWS}: ${iso} is not a date (yyyy-mm-dd)")
  endif()
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "1${CMAKE_MATCH_2} - 100")
  math(EXPR d "1${CMAKE_MATCH_3} - 100")
  if(m LESS 1 OR m GREATER 12 OR d LESS 1 OR d GREATER 31)
    message(FATAL_ERROR "${NEWS}: ${iso} is not a date")
  endif()
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${m} - 1")
  list(GET offsets ${index} t)
  set(yy ${y})
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
  endif()
  math(EXPR weekday "(${yy} + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + ${t} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day)
  list(GET months ${index} month)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  if(NOT time MATCHES "^([01][0-9]|2[0-3])([0-5][0-9])([0-5][0-9])$")
    message(FATAL_ERROR "${NEWS}: ${time} is not a time (hhmmss)")
  endif()
  set(${out} "${day}, ${d} ${month} ${y} ${CMAKE_MATCH_1}:${CMAKE_MATCH_2}:${CMAKE_MATCH_3} +0000" PARENT_SCOPE)
endfunction()

set(release "${VERSION}")
set(snapshot "")
if(VERSION MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)\\+git([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])\\.([0-9]+)\\.([0-9a-f]+)$")
  set(release "${CMAKE_MATCH_1}")
  set(snapshot_commit "${CMAKE_MATCH_6}")
  rfc_date("${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}" snapshot_date)
  string(CONCAT snapshot "${PACKAGE} (${VERSION}) unstable; urgency=medium\n\n"
    "  * Snapshot of commit ${snapshot_commit}, after ${release}.\n\n"
    " -- ${MAINTAINER}  ${snapshot_date}\n\n")
elseif(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "changelog.cmake: ${VERSION} is neither a release nor a snapshot version")
endif()

file(READ "${NEWS}" news)
# One list entry per line; semicolons are kept out of the list's way.
string(REPLACE ";" "<semicolon>" news "${news}")
string(REPLACE "\n" ";" lines "${news}")

set(result "${snapshot}")
set(entry_version "")
set(body "")
set(first_version "")

macro(finish_entry)
  if(NOT entry_version STREQUAL "")
    string(STRIP "${body}" stripped)
    if(stripped STREQUAL "")
      message(FATAL_ERROR "${NEWS}: the entry for ${entry_version} lists no changes")
    endif()
    # Blank lines at either end go; the items keep their indent.
    string(REGEX REPLACE "^\n+" "" body "${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")
    string(APPEND result "${PACKAGE} (${entry_version}) unstable; urgency=medium\n\n"
      "${body}\n\n -- ${MAINTAINER}  ${entry_date}\n\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^QUILLBOX ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([^)]*)\\)$")
    # The heading's parts are taken before finish_entry closes the entry
    # above: its own regular expressions overwrite CMAKE_MATCH_<n>.
    set(heading_version "${CMAKE_MATCH_1}")
    set(heading_date "${CMAKE_MATCH_2}")
    finish_entry()
    set(entry_version "${heading_version}")
    rfc_date("${heading_date}" 000000 entry_date)
    if(snapshot AND first_version STREQUAL "" AND entry_version VERSION_GREATER release)
      # A release still to come: not in a snapshot of the one before.
      set(entry_version "")
      continue()
    endif()
    if(first_version STREQUAL "")
      set(first_version "${entry_version}")
    endif()
    set(body "")
  elseif(NOT entry_version STREQUAL "")
    if(NOT line STREQUAL "" AND NOT line MATCHES "^  ")
      message(FATAL_ERROR "${NEWS}: under ${entry_version}, a line not indented by two blanks: ${line}")
    endif()
    string(APPEND body "${line}\n")
  endif()
endforeach()
finish_entry()

if(first_version STREQUAL "")
  message(FATAL_ERROR "${NEWS}: no \"QUILLBOX <version> (<date>)\" heading")
endif()
if(NOT first_version STREQUAL release)
  message(FATAL_ERROR "${NEWS}: the newest entry is for ${first_version}, the package is ${VERSION}; "
    "add an entry for ${release}")
endif()

string(REGEX REPLACE "\n\n$" "\n" result "${result}")
string(REPLACE "<semicolon>" ";" result "${result}")
file(WRITE "${OUTPUT}" "${result}")
