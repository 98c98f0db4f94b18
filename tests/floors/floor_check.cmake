# Fails when a source file of the product includes a header from a higher
# floor, naming file:line for each such include. CTest runs it as
#   cmake -DSOURCE_DIR=<checkout> -P floor_check.cmake
#
# Floors, lowest first, one line each. One folder is one floor; a folder not
# listed takes the floor of its nearest listed parent (outside/zentho/play is
# outside). platform/ and foundation/ are split where a Qt-free layer sits
# under a Qt one: the layers over POSIX under the Qt layers; the helper,
# utility and recorder-file libraries under the Qt parts of foundation/.
set(floors
  "platform/core"
  "platform/gui"
  "foundation/helpers foundation/xlib foundation/recorder_files"
  "foundation foundation/xlib/qt"
  "media_source"
  "outside backends plugins imaging"
  "app"
  "texts"
  "ui"
  "dialogs workspace"
  "views tools"
  "program"
  # Programs run at build and test time sit above the program: they may
  # include any floor and no product file includes them. Their own includes
  # are not checked.
  "tests bench fuzz resources")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "floor_check: pass -DSOURCE_DIR=<checkout>")
endif()

# Every listed folder with its floor number, longest first so that the first
# prefix that matches a path is its nearest listed parent.
set(folders "")
set(floor 0)
foreach(line IN LISTS floors)
  math(EXPR floor "${floor} + 1")
  string(REPLACE " " ";" line_folders "${line}")
  foreach(folder IN LISTS line_folders)
    string(LENGTH "${folder}" length)
    math(EXPR sort_key "1000 - ${length}")
    list(APPEND folders "${sort_key}|${folder}|${floor}")
  endforeach()
endforeach()
list(SORT folders COMPARE NATURAL)
set(top_floor ${floor})

# Floor of a path relative to the checkout, or "" when it lies in no listed
# folder (a system or generated header).
function(floor_of path out)
  foreach(entry IN LISTS folders)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 folder)
    string(FIND "${path}" "${folder}/" position)
    if(position EQUAL 0)
      list(GET fields 2 floor)
      set(${out} ${floor} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Line number of the first line of `file` that holds `text`.
function(line_of file text out)
  file(READ "${SOURCE_DIR}/${file}" content)
  string(FIND "${content}" "${text}" position)
  string(SUBSTRING "${content}" 0 ${position} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# The product's top folders: those of every floor under the top one.
set(top_folders "")
foreach(entry IN LISTS folders)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 1 folder)
  list(GET fields 2 floor)
  if(floor LESS top_floor)
    string(REGEX REPLACE "/.*" "" top_folder "${folder}")
    list(APPEND top_folders ${top_folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES top_folders)
set(sources "")
foreach(folder IN LISTS top_folders)
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.c"
       "${SOURCE_DIR}/${folder}/*.cc" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inc")
  list(APPEND sources ${found})
endforeach()
list(LENGTH sources source_count)
if(source_count EQUAL 0)
  message(FATAL_ERROR "floor_check: no sources found under ${SOURCE_DIR}")
endif()

set(upward "")
foreach(source IN LISTS sources)
  floor_of("${source}" source_floor)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include_line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${include_line}")
    floor_of("${header}" header_floor)
    if(NOT header_floor STREQUAL "" AND header_floor GREATER source_floor)
      line_of("${source}" "${include_line}" line)
      list(APPEND upward "${source}:${line}: includes ${header} from a higher floor")
    endif()
  endforeach()
endforeach()

if(upward)
  list(LENGTH upward count)
  string(REPLACE ";" "\n" report "${upward}")
  message(FATAL_ERROR "${count} include(s) run upward:\n${report}")
endif()
message(STATUS "floor_check: ${source_count} files, every include on its own floor or lower")
