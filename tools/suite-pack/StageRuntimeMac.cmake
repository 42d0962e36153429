# macOS: lays out what suite-pack puts into every packed suite folder, the way
# macdeployqt does for an application bundle: the launcher and its library,
# the Qt frameworks and other libraries they load (all but the system's, under
# /usr/lib and /System), and the Cocoa platform and macOS style plugins, with
# install names that find them in the folder. Run by the build (cmake -P) with
# OUT, LAUNCHER, LOG, PLUGIN_DIR, PLUGINS, QT_CONF, INSTALL_NAME_TOOL, OTOOL
# and CODESIGN. Untested: no Mac has run it in this repository.
#
# Frameworks/<Name>.framework/Versions/<V>/<Name> holds each framework's
# binary alone, at the path its install name gives: loading needs no more,
# and no symbolic link is needed (a packed folder holds none).
cmake_minimum_required(VERSION 3.21)

foreach(var OUT LAUNCHER LOG PLUGIN_DIR PLUGINS QT_CONF INSTALL_NAME_TOOL OTOOL CODESIGN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageRuntimeMac.cmake needs ${var}")
  endif()
endforeach()

set(plugin_files)
foreach(plugin IN LISTS PLUGINS)
  if(EXISTS "${PLUGIN_DIR}/${plugin}")
    list(APPEND plugin_files "${PLUGIN_DIR}/${plugin}")
  endif()
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${LAUNCHER}"
  LIBRARIES "${LOG}"
  MODULES ${plugin_files}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_EXCLUDE_REGEXES "Log\\.dylib$"
  POST_EXCLUDE_REGEXES "^/usr/lib/" "^/System/"
  POST_EXCLUDE_FILES "${LOG}")
if(unresolved)
  message(FATAL_ERROR "suite runtime: cannot find ${unresolved}")
endif()

set(stage "${OUT}.new")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/Frameworks")

# Where each library goes, relative to Frameworks/, by its resolved path.
set(copied)
foreach(path IN LISTS resolved)
  file(REAL_PATH "${path}" real)
  if(path MATCHES "/([^/]+)\\.framework/(Versions/[^/]+/)?([^/]+)$")
    set(version "${CMAKE_MATCH_2}")
    if(version STREQUAL "")
      set(version "Versions/A/")
    endif()
    set(relative "${CMAKE_MATCH_1}.framework/${version}${CMAKE_MATCH_3}")
  else()
    get_filename_component(relative "${path}" NAME)
  endif()
  get_filename_component(folder "${stage}/Frameworks/${relative}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${real}" "${stage}/Frameworks/${relative}")
  list(APPEND copied "${stage}/Frameworks/${relative}")
  # Its id, as the others name it from now on.
  execute_process(COMMAND "${INSTALL_NAME_TOOL}" -id "@rpath/${relative}"
    "${stage}/Frameworks/${relative}")
  string(REGEX REPLACE "^.*/" "" leaf "${relative}")
  set(new_name_${leaf} "@rpath/${relative}")
endforeach()

foreach(plugin IN LISTS PLUGINS)
  if(EXISTS "${PLUGIN_DIR}/${plugin}")
    get_filename_component(kind "${plugin}" DIRECTORY)
    file(MAKE_DIRECTORY "${stage}/plugins/${kind}")
    file(COPY_FILE "${PLUGIN_DIR}/${plugin}" "${stage}/plugins/${plugin}")
    list(APPEND copied "${stage}/plugins/${plugin}")
  endif()
endforeach()
get_filename_component(log_name "${LOG}" NAME)
file(COPY_FILE "${LAUNCHER}" "${stage}/Launcher")
file(COPY_FILE "${LOG}" "${stage}/${log_name}")
list(APPEND copied "${stage}/Launcher" "${stage}/${log_name}")
file(COPY_FILE "${QT_CONF}" "${stage}/qt.conf")

# Every reference to a library that was copied now goes through @rpath.
foreach(file IN LISTS copied)
  execute_process(COMMAND "${OTOOL}" -L "${file}" OUTPUT_VARIABLE listing)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+([^ \t]+) \\(")
      set(old "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^.*/" "" leaf "${old}")
      if(DEFINED new_name_${leaf} AND NOT old STREQUAL new_name_${leaf})
        execute_process(COMMAND "${INSTALL_NAME_TOOL}" -change "${old}" "${new_name_${leaf}}"
          "${file}")
      endif()
    endif()
  endforeach()
endforeach()

# The launcher looks beside itself (Log.dylib) and in Frameworks/, and nowhere
# on the build machine; libraries and plugins loaded into it resolve @rpath
# through the launcher's run path.
execute_process(COMMAND "${OTOOL}" -l "${stage}/Launcher" OUTPUT_VARIABLE commands)
string(REGEX MATCHALL "path [^\n]+ \\(offset" rpaths "${commands}")
foreach(entry IN LISTS rpaths)
  string(REGEX REPLACE "^path (.+) \\(offset$" "\\1" rpath "${entry}")
  execute_process(COMMAND "${INSTALL_NAME_TOOL}" -delete_rpath "${rpath}" "${stage}/Launcher")
endforeach()
execute_process(COMMAND "${INSTALL_NAME_TOOL}" -add_rpath "@executable_path"
  -add_rpath "@executable_path/Frameworks" "${stage}/Launcher")

# Changed binaries must be signed again (ad hoc) to load on Apple silicon.
foreach(file IN LISTS copied)
  execute_process(COMMAND "${CODESIGN}" --force --sign - "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "suite runtime: codesign failed on ${file}")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
file(RENAME "${stage}" "${OUT}")
