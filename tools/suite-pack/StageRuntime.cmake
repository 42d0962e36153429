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
#   OBJCOPY      the objcopy program
#   DEBUG_DIR    where the programs' debug information stays (DebugInfo.cmake)
#   ICU_DATA_ITEMS  the items of ICU's data to carry (icu-data.txt)
#   ICUPKG, GENCCODE, CXX  ICU's tools and a compiler, to build that data
#                library; when one is missing, ICU's data is carried whole
cmake_minimum_required(VERSION 3.21)

foreach(var OUT PROGRAMS LOG PLUGIN_DIR PLUGINS SYSTEM_LIBRARIES QT_CONF AUTORUN PATCHELF
    OBJCOPY DEBUG_DIR ICU_DATA_ITEMS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageRuntime.cmake needs ${var}")
  endif()
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/DebugInfo.cmake")

# ICU's data library with only the items the list names, under the same
# soname and data symbol (icudt<version>_dat), built from the build machine's
# own ICU: its data is taken out of the library, trimmed by icupkg, turned
# into assembly by genccode and linked again. Returns false in ok, with a
# reason in why, when that cannot be done.
function(trim_icu_data from to work ok why)
  set(${ok} FALSE PARENT_SCOPE)
  get_filename_component(name "${to}" NAME)
  if(NOT name MATCHES "^libicudata\\.so\\.([0-9]+)$")
    set(${why} "${name} is not named as ICU's data library" PARENT_SCOPE)
    return()
  endif()
  set(version "${CMAKE_MATCH_1}")
  set(package "icudt${version}l")
  foreach(tool ICUPKG GENCCODE CXX)
    if(NOT ${tool} OR NOT EXISTS "${${tool}}")
      set(${why} "no ${tool} (Debian: icu-devtools)" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/kept")
  # The library's read-only data is the package and nothing else.
  execute_process(COMMAND "${OBJCOPY}" -O binary --only-section=.rodata "${from}"
      "${work}/${package}.dat"
    RESULT_VARIABLE status)
  execute_process(COMMAND "${ICUPKG}" -l "${work}/${package}.dat"
    OUTPUT_VARIABLE items RESULT_VARIABLE listed ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR NOT listed EQUAL 0)
    set(${why} "its data cannot be read: ${error}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\n$" "" items "${items}")
  string(REPLACE "\n" ";" items "${items}")
  file(STRINGS "${ICU_DATA_ITEMS}" keep REGEX "^[^#]")
  foreach(item IN LISTS keep)
    if(NOT item IN_LIST items)
      set(${why} "it has no ${item}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(drop ${items})
  list(REMOVE_ITEM drop ${keep})
  string(REPLACE ";" "\n" drop "${drop}")
  file(WRITE "${work}/drop.txt" "${drop}\n")
  execute_process(COMMAND "${ICUPKG}" -tl -r "${work}/drop.txt" "${work}/${package}.dat"
      "${work}/kept/${package}.dat"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    set(${why} "icupkg failed: ${error}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${GENCCODE}" -a gcc -e "icudt${version}" -d "${work}/kept"
      "${work}/kept/${package}.dat"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    set(${why} "genccode failed: ${error}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${CXX}" -shared -nostdlib "-Wl,-soname,${name}" -o "${to}"
      "${work}/kept/${package}_dat.S"
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    set(${why} "linking it failed: ${error}" PARENT_SCOPE)
    return()
  endif()
  file(REMOVE_RECURSE "${work}")
  set(${ok} TRUE PARENT_SCOPE)
endfunction()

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

# Each library under the name the programs ask for (a link's target, copied),
# byte for byte: the programs' DT_RPATH finds them (see below). ICU's data
# library alone is trimmed.
function(carry_library path)
  get_filename_component(name "${path}" NAME)
  file(REAL_PATH "${path}" real)
  if(name MATCHES "^libicudata\\.")
    trim_icu_data("${real}" "${stage}/lib/${name}" "${OUT}.icu" trimmed why)
    if(trimmed)
      return()
    endif()
    message(WARNING "suite runtime: ICU's data is carried whole (30 MiB), as ${why}")
  endif()
  file(COPY_FILE "${real}" "${stage}/lib/${name}")
endfunction()
foreach(path IN LISTS resolved)
  carry_library("${path}")
endforeach()
foreach(name IN LISTS conflicting_FILENAMES)
  list(GET conflicting_${name} 0 path)
  carry_library("${path}")
endforeach()

foreach(plugin IN LISTS plugin_names)
  get_filename_component(kind "${plugin}" DIRECTORY)
  file(MAKE_DIRECTORY "${stage}/plugins/${kind}")
  file(REAL_PATH "${PLUGIN_DIR}/${plugin}" real)
  file(COPY_FILE "${real}" "${stage}/plugins/${plugin}")
endforeach()

# Our own programs without their debug information, which stays in DEBUG_DIR.
set(programs)
foreach(program IN LISTS PROGRAMS LOG)
  get_filename_component(name "${program}" NAME)
  copy_without_debug("${program}" "${stage}/${name}" "${DEBUG_DIR}" "${OBJCOPY}")
  list(APPEND programs "${stage}/${name}")
endforeach()
file(COPY_FILE "${QT_CONF}" "${stage}/qt.conf")
file(COPY_FILE "${AUTORUN}" "${stage}/autorun.sh")
file(CHMOD "${stage}/autorun.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# DT_RPATH, not DT_RUNPATH: searched before LD_LIBRARY_PATH, so that no other
# Qt on the customer's machine is ever mixed in. The loader searches a
# program's DT_RPATH for every library it loads, a library's needs and a
# plugin's too, unless one on the way has a DT_RUNPATH (none of those carried
# has either), so the libraries need none of their own: patchelf would grow
# each by a copy of its string table (3 MiB in all). The plugins keep theirs,
# so that the folder's checker finds their libraries from them alone.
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
file(GLOB_RECURSE plugins "${stage}/plugins/*.so")
set_rpath("$ORIGIN/../../lib" ${plugins})

file(REMOVE_RECURSE "${OUT}")
file(RENAME "${stage}" "${OUT}")
