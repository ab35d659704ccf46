# Fails when the hot-code list names a function the program no longer has:
# run as  cmake -DLIST=<hot_code.ld> -DPROGRAM=<casepad> -DNM=<nm> -P check_hot_code.cmake
#
# Every line of the list places one function, by the sections that
# -ffunction-sections gives it (a constructor or destructor by both of its
# variants' sections); the function is there when the program defines a
# symbol of one of those names, or of one of its compiler clones
# (name.part.0, name.constprop.0, ...).  A function renamed, its arguments
# changed or removed leaves a line that places nothing: bench/hot_code.py
# writes the list again.
foreach(var LIST PROGRAM NM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_hot_code: give -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND ${NM} --defined-only --format=posix ${PROGRAM}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_status ERROR_VARIABLE nm_error)
if(NOT nm_status EQUAL 0)
  message(FATAL_ERROR "check_hot_code: ${NM} ${PROGRAM} failed: ${nm_error}")
endif()
# One name a line, each line starting with a newline, without its clone suffix.
string(REGEX REPLACE "\\.(part|constprop|isra|lto_priv|localalias|cold)[.0-9]*( )" "\\2" symbols "${symbols}")
set(symbols "\n${symbols}")

file(STRINGS ${LIST} lines REGEX "^ *\\*\\(\\.text\\._")
list(LENGTH lines placed)
if(placed EQUAL 0)
  message(FATAL_ERROR "check_hot_code: ${LIST} places no function")
endif()
set(missing "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "\\.text\\.[^ )*]+ " names "${line}")
  set(found FALSE)
  foreach(section IN LISTS names)
    string(REGEX REPLACE "^\\.text\\.(.*) $" "\\1" name "${section}")
    string(FIND "${symbols}" "\n${name} " at)
    if(NOT at EQUAL -1)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(REGEX REPLACE "^ *\\*\\(\\.text\\.([^ )*]+) .*" "\\1" first "${line}")
    list(APPEND missing "${first}")
  endif()
endforeach()

if(missing)
  list(LENGTH missing count)
  list(JOIN missing "\n  " shown)
  message(FATAL_ERROR "check_hot_code: ${count} of the ${placed} functions of ${LIST} are not in ${PROGRAM}:\n  ${shown}\n"
                      "Write the list again: bench/hot_code.py on a Release build made with -DCASEPAD_HOT_CODE=OFF.")
endif()
message(STATUS "check_hot_code: the ${placed} functions of ${LIST} are all in ${PROGRAM}")
