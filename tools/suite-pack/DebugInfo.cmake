# Copies a program or library without its debug information, which stays
# with the build: in DEBUG_DIR as <name>.debug, named by the copy's
# .gnu_debuglink, and under DEBUG_DIR/.build-id/ where gdb and the crash
# tools look it up by the binary's build id. A crash report from a customer's
# copy is read with: gdb -iex "set debug-file-directory DEBUG_DIR" ...
#
# Included, it defines copy_without_debug(); run as a script (cmake -P) it
# does one copy, with FROM, TO, DEBUG_DIR and OBJCOPY.
cmake_minimum_required(VERSION 3.21)

function(copy_without_debug from to debug_dir objcopy)
  get_filename_component(name "${to}" NAME)
  set(debug "${debug_dir}/${name}.debug")
  file(MAKE_DIRECTORY "${debug_dir}")
  execute_process(COMMAND "${objcopy}" --only-keep-debug "${from}" "${debug}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy --only-keep-debug failed on ${from}")
  endif()
  # The link is made from the debug file's own folder, so it names it alone.
  execute_process(COMMAND "${objcopy}" --strip-debug "--add-gnu-debuglink=${name}.debug"
      "${from}" "${to}"
    WORKING_DIRECTORY "${debug_dir}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy --strip-debug failed on ${from}")
  endif()
  # The build id note: a 16-byte header, then the id.
  set(note "${debug}.note")
  execute_process(COMMAND "${objcopy}" -O binary --only-section=.note.gnu.build-id
      "${from}" "${note}"
    RESULT_VARIABLE status)
  if(status EQUAL 0 AND EXISTS "${note}")
    file(READ "${note}" id HEX OFFSET 16)
    file(REMOVE "${note}")
    string(LENGTH "${id}" length)
    if(length GREATER 2)
      string(SUBSTRING "${id}" 0 2 head)
      string(SUBSTRING "${id}" 2 -1 tail)
      file(MAKE_DIRECTORY "${debug_dir}/.build-id/${head}")
      file(CREATE_LINK "../../${name}.debug" "${debug_dir}/.build-id/${head}/${tail}.debug"
        SYMBOLIC)
    endif()
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(var FROM TO DEBUG_DIR OBJCOPY)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "DebugInfo.cmake needs ${var}")
    endif()
  endforeach()
  copy_without_debug("${FROM}" "${TO}" "${DEBUG_DIR}" "${OBJCOPY}")
endif()
