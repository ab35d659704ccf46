# The program loads at start only the libraries a session uses: the
# terminal's and the C library.  CUPS and cairo are bound when a print needs
# them; a new NEEDED entry (the maths library, a C++ runtime) is paid for by
# every start.
#   cmake -DPROGRAM=path/to/casepad -P check_libraries.cmake
execute_process(COMMAND readelf -dW ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" entries "${dynamic}")
set(unexpected "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libncursesw?|libtinfo|libc|ld-linux[-a-z0-9_]*)\\.so")
    list(APPEND unexpected ${library})
  endif()
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} names no library at all: not a dynamic program?")
endif()
if(unexpected)
  message(FATAL_ERROR "${PROGRAM} loads at every start: ${unexpected}")
endif()
