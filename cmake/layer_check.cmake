# Which headers each layer may include, checked over the whole tree:
#   core/                     the C++ standard library and core/ only
#   platform/ (not host/), door/, kit/, board/, examples/
#                             the C++ standard library and the project's
#                             own headers; nothing of POSIX, curses,
#                             terminfo or iconv, but for the example doors'
#                             file calls (fcntl.h, sys/stat.h, unistd.h):
#                             a door's own file in a folder other users
#                             share is opened without following a link,
#                             which the standard library cannot do
#   platform/host/host.h      only inside platform/ and tests/support/ (tests
#                             reach the host through the test host)
#   kit/quillbox/door.h       the door kit's one public header: the C++
#                             standard library only; doors include it as
#                             <quillbox/door.h>, as from an installed kit
# platform/host/, tests/, fuzz/ and bench/ are the host's and may include
# what they need.
# Run as: cmake -DTOP=<source folder> -P cmake/layer_check.cmake
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
set(example_file_headers fcntl.h sys/stat.h unistd.h)

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${TOP}
  ${TOP}/core/* ${TOP}/platform/* ${TOP}/door/* ${TOP}/kit/* ${TOP}/board/* ${TOP}/examples/*
  ${TOP}/tests/* ${TOP}/fuzz/* ${TOP}/bench/*)
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
foreach(source ${sources})
  file(STRINGS ${TOP}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  set(host_side FALSE)
  if(source MATCHES "^(platform/host|tests|fuzz|bench)/")
    set(host_side TRUE)
  endif()
  foreach(line ${includes})
    if(line MATCHES "<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      set(public_header FALSE)
      if(header STREQUAL "quillbox/door.h" AND NOT source MATCHES "^(core/|kit/quillbox/)")
        set(public_header TRUE)
      endif()
      if(NOT host_side AND NOT public_header)
        list(FIND standard_headers ${header} known)
        if(source MATCHES "^examples/" AND known EQUAL -1)
          list(FIND example_file_headers ${header} known)
        endif()
        if(known EQUAL -1)
          string(APPEND failures "  ${source}: <${header}> belongs to the host (platform/host/)\n")
        endif()
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(source MATCHES "^core/" AND NOT header MATCHES "^core/")
        string(APPEND failures "  ${source}: \"${header}\": a core includes only core/\n")
      endif()
      if(header STREQUAL "platform/host/host.h" AND NOT source MATCHES "^(platform|tests/support)/")
        string(APPEND failures "  ${source}: \"${header}\" is the platform's own wiring\n")
      endif()
      if(source STREQUAL "kit/quillbox/door.h")
        string(APPEND failures "  ${source}: \"${header}\": the public header stands on the standard library alone\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Headers included across the layers:\n${failures}")
endif()
