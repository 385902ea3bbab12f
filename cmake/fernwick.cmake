# Renders the manual page as FERNWICK.DOC, the sysop's installation guide
# that the start-up error report points to: plain ASCII text, 78 columns,
# CR LF line ends as DOS text files have them.
#   cmake -DGROFF=/usr/bin/groff -DMANPAGE=docs/quillbox.1 -DOUTPUT=FERNWICK.DOC
#         -P cmake/fernwick.cmake
foreach(var GROFF MANPAGE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fernwick.cmake: ${var} is not set")
  endif()
endforeach()

# Left-aligned and unhyphenated, which reads better as plain text than the
# justified terminal page: the adjustment follows the page's .TH line.
file(READ "${MANPAGE}" page)
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.ad l\n" page "${page}")
set(source "${OUTPUT}.man")
file(WRITE "${source}" "${page}")

# -P-c -P-b -P-u: no escape sequences and no overstriking, only characters.
execute_process(
  COMMAND "${GROFF}" -man -Tascii -P-c -P-b -P-u -rHY=0 -ww "${source}"
  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE result)
file(REMOVE "${source}")
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${MANPAGE} cleanly (${result}):\n${errors}")
endif()
if(text MATCHES "[^\n -~]")
  message(FATAL_ERROR "groff left control or non-ASCII characters in the text of ${MANPAGE}")
endif()

string(REGEX REPLACE "\n+$" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
