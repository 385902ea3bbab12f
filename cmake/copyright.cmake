# Writes the Debian packages' machine-readable copyright file from LICENSE,
# so the licence text lives in one place.
#   cmake -DLICENSE=LICENSE -DOUTPUT=copyright -P cmake/copyright.cmake
# LICENSE is the MIT licence as GitHub lays it out: a title line, the
# "Copyright (c) <years> <holder>" line, then the permission notice.
foreach(var LICENSE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "copyright.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${LICENSE}" text)
if(NOT text MATCHES "^MIT License\n\nCopyright \\(c\\) ([0-9][0-9, -]*[0-9]) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "${LICENSE}: not the MIT licence with one \"Copyright (c) <years> <holder>\" line")
endif()
set(years "${CMAKE_MATCH_1}")
set(holder "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n+$" "" notice "${CMAKE_MATCH_3}")

# In the licence paragraph every line is indented by one blank and an empty
# line is a lone ".".
string(REPLACE "\n" "\n " notice " ${notice}")
string(REPLACE "\n \n" "\n .\n" notice "${notice}")
string(REPLACE "\n \n" "\n .\n" notice "${notice}")

file(WRITE "${OUTPUT}"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: QUILLBOX\n"
  "\n"
  "Files: *\n"
  "Copyright: ${years} ${holder}\n"
  "License: Expat\n"
  "${notice}\n")
