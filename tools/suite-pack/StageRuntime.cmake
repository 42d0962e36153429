# Lays out what suite-pack puts into every packed suite folder: the launcher,
# its library and the opener, the Qt plugins a desktop needs, and every library
# they load that is not on the system list, with run paths that find them
# inside the folder. Run by the build (cmake -P) with:
#   OUT          the folder to write (made afresh)
#   PROGRAMS     the launcher and the opener
#   LOG          the configuration library (Log.so)
#   PLUGIN_DIR   Qt's plugin folder
#   PLUGINS      plugins to carry, relative to PLUGIN_DIR (those missing are left out)
#   SYSTEM_LIBRARIES  the system-libraries program: which names the system list holds
#   QT_CONF      the qt.conf to put beside the launcher
#   AUTORUN      the start-up file of removable media
#   PATCHELF     the patchelf program
cmake_minimum_required(VERSION 3.21)

foreach(var OUT PROGRAMS LOG PLUGIN_DIR PLUGINS SYSTEM_LIBRARIES QT_CONF AUTORUN PATCHELF)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageRuntime.cmake needs ${var}")
  endif()
endforeach()

set(plugin_files)
set(plugin_names)
foreach(plugin IN LISTS PLUGINS)
  if(EXISTS "${PLUGIN_DIR}/${plugin}")
    list(APPEND plugin_files "${PLUGIN_DIR}/${plugin}")
    list(APPEND plugin_names "${plugin}")
  endif()
endforeach()

# Which libraries stay with the system is decided by the list's own matcher,
# the one suite-check uses too: first every library the programs could load,
# then the same search again with the system's ones (by exact name) left out,
# so that what only they need is left out as well.
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAMS}
  LIBRARIES "${LOG}"
  MODULES ${plugin_files}
  RESOLVED_DEPENDENCIES_VAR everything
  UNRESOLVED_DEPENDENCIES_VAR everything_unresolved
  CONFLICTING_DEPENDENCIES_PREFIX everything_conflicting
  PRE_EXCLUDE_REGEXES "^Log\\.so$"
  POST_EXCLUDE_FILES "${LOG}")
set(names ${everything_unresolved} ${everything_conflicting_FILENAMES})
foreach(path IN LISTS everything)
  get_filename_component(name "${path}" NAME)
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
execute_process(COMMAND "${SYSTEM_LIBRARIES}" ${names}
  OUTPUT_VARIABLE system_names RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "suite runtime: ${SYSTEM_LIBRARIES} failed")
endif()
string(REGEX REPLACE "\n$" "" system_names "${system_names}")
string(REPLACE "\n" ";" system_names "${system_names}")
set(system_regexes)
foreach(name IN LISTS system_names)
  string(REGEX REPLACE "([].+*?^$()|{}\\[])" "\\\\\\1" literal "${name}")
  list(APPEND system_regexes "^${literal}$")
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAMS}
  LIBRARIES "${LOG}"
  MODULES ${plugin_files}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  CONFLICTING_DEPENDENCIES_PREFIX conflicting
  # Log.so is the launcher's own, found beside it.
  PRE_EXCLUDE_REGEXES ${system_regexes} "^Log\\.so$"
  POST_EXCLUDE_FILES "${LOG}")
if(unresolved)
  message(FATAL_ERROR "suite runtime: cannot find ${unresolved}")
endif()

set(stage "${OUT}.new")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/lib")

# Each library under the name the programs ask for (a link's target, copied).
set(libraries)
foreach(path IN LISTS resolved)
  get_filename_component(name "${path}" NAME)
  file(REAL_PATH "${path}" real)
  file(COPY_FILE "${real}" "${stage}/lib/${name}")
  list(APPEND libraries "${stage}/lib/${name}")
endforeach()
foreach(name IN LISTS conflicting_FILENAMES)
  list(GET conflicting_${name} 0 path)
  file(REAL_PATH "${path}" real)
  file(COPY_FILE "${real}" "${stage}/lib/${name}")
  list(APPEND libraries "${stage}/lib/${name}")
endforeach()

foreach(plugin IN LISTS plugin_names)
  get_filename_component(kind "${plugin}" DIRECTORY)
  file(MAKE_DIRECTORY "${stage}/plugins/${kind}")
  file(REAL_PATH "${PLUGIN_DIR}/${plugin}" real)
  file(COPY_FILE "${real}" "${stage}/plugins/${plugin}")
endforeach()

set(programs)
foreach(program IN LISTS PROGRAMS LOG)
  get_filename_component(name "${program}" NAME)
  file(COPY_FILE "${program}" "${stage}/${name}")
  list(APPEND programs "${stage}/${name}")
endforeach()
file(COPY_FILE "${QT_CONF}" "${stage}/qt.conf")
file(COPY_FILE "${AUTORUN}" "${stage}/autorun.sh")
file(CHMOD "${stage}/autorun.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# DT_RPATH, not DT_RUNPATH: searched before LD_LIBRARY_PATH, so that no other
# Qt on the customer's machine is ever mixed in.
function(set_rpath rpath)
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND "${PATCHELF}" --force-rpath --set-rpath "${rpath}" "${file}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "suite runtime: patchelf failed on ${file}")
    endif()
  endforeach()
endfunction()
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  if(name STREQUAL "Launcher")
    set_rpath("$ORIGIN:$ORIGIN/lib" "${program}")
  else()
    set_rpath("$ORIGIN/lib" "${program}")
  endif()
endforeach()
set_rpath("$ORIGIN" ${libraries})
file(GLOB_RECURSE plugins "${stage}/plugins/*.so")
set_rpath("$ORIGIN/../../lib" ${plugins})

file(REMOVE_RECURSE "${OUT}")
file(RENAME "${stage}" "${OUT}")
