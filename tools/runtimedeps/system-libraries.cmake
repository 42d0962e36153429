# Writes the patterns of system-libraries.txt as C string literals, one a
# line, for SystemLibraries.cpp: cmake -DINPUT=txt -DOUTPUT=inc -P this file.
# The list's format: one pattern a line; blank lines and lines starting with
# "#" are left out; spaces around a pattern are not part of it.
file(STRINGS "${INPUT}" lines)
set(content "// Generated from ${INPUT}.\n")
set(count 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" pattern)
  if(pattern STREQUAL "" OR pattern MATCHES "^#")
    continue()
  endif()
  string(REPLACE "\\" "\\\\" pattern "${pattern}")
  string(REPLACE "\"" "\\\"" pattern "${pattern}")
  string(APPEND content "\"${pattern}\",\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${INPUT} lists no library")
endif()
# Rewritten only when it changes, so that an edited comment rebuilds nothing.
file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
