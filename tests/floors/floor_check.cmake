# Fails when a source file of the product includes a header from a higher
# floor, a room includes one from a higher room of its floor, or a file
# outside an outside layer includes one of its headers other than its
# interface, naming file:line for each such include. CTest runs it as
#   cmake -DSOURCE_DIR=<checkout> -P floor_check.cmake
# With -DGRAPH=ON it first prints the include graph by folder, one
# "from-folder -> to-folder count" line per pair of folders.
#
# Includes are resolved as the compiler resolves them: a quoted name relative
# to the including file's folder first, then, quoted or in angle brackets, in
# the include folders: the checkout, then the build's generated headers. A
# name the checkout does not hold is a generated, system or library header
# and is not checked.
#
# Floors, lowest first, one line each. One folder is one floor; a folder not
# listed takes the floor of its nearest listed parent (outside/zentho/play is
# outside). platform/ and foundation/ are split where a Qt-free layer sits
# under a Qt one: the layers over POSIX under the Qt layers; the helper,
# utility, recorder-file and picture time-line libraries under the Qt
# parts of foundation/.
# Folders on one floor may include each other.
set(floors
  "platform/core"
  "platform/gui"
  "foundation/helpers foundation/xlib foundation/recorder_files foundation/picture_timeline"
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

# Floors whose folders are rooms in a fixed order, lowest first, each
# checked among its own rooms the same way. The playback engine's interface
# header folder is shared by every room and includes none of them; the C
# call files directly in outside/zentho and the shared library's own files
# stand on all the rooms.
set(room_floors engine workspace ui)
set(engine_rooms
  "outside/zentho/include"
  "outside/zentho/base"
  "outside/zentho/media outside/zentho/host"
  "outside/zentho/read"
  "outside/zentho/play outside/zentho/convert"
  "outside/zentho outside/zentho/library")
set(workspace_rooms
  "workspace/base"
  "workspace/engine"
  "workspace/open"
  "workspace/drive"
  "workspace/wall"
  "workspace/window")
set(ui_rooms
  "ui/layout"
  "ui/skin"
  "ui/lists"
  "ui/pickers"
  "ui/popups")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "floor_check: pass -DSOURCE_DIR=<checkout>")
endif()
file(REAL_PATH "${SOURCE_DIR}" SOURCE_DIR)

# The folders of `lines` with their floor numbers as "sort key|folder|floor"
# into `out`, longest folder first so that the first prefix that matches a
# path is its nearest listed parent.
function(folders_with_floors lines out)
  set(folders "")
  set(floor 0)
  foreach(line IN LISTS lines)
    math(EXPR floor "${floor} + 1")
    string(REPLACE " " ";" line_folders "${line}")
    foreach(folder IN LISTS line_folders)
      string(LENGTH "${folder}" length)
      math(EXPR sort_key "1000 - ${length}")
      list(APPEND folders "${sort_key}|${folder}|${floor}")
    endforeach()
  endforeach()
  list(SORT folders COMPARE NATURAL)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()
folders_with_floors("${floors}" folders)
foreach(room_floor IN LISTS room_floors)
  folders_with_floors("${${room_floor}_rooms}" ${room_floor}_room_folders)
endforeach()
list(LENGTH floors top_floor)

# Floor of a checkout-relative path among `folders`, or "" when it lies in
# none of them.
function(floor_of folders path out)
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

# The checkout-relative path of the file that `#include` of `name` in
# `source` reaches, `delimiter` being its opening quote or bracket; "" when
# it reaches nothing in the checkout (the generated folder comes after it).
function(resolve_include source delimiter name out)
  set(${out} "" PARENT_SCOPE)
  set(candidates "")
  if(delimiter STREQUAL "\"")
    get_filename_component(source_folder "${source}" DIRECTORY)
    list(APPEND candidates "${SOURCE_DIR}/${source_folder}/${name}")
  endif()
  list(APPEND candidates "${SOURCE_DIR}/${name}")
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      cmake_path(NORMAL_PATH candidate)
      cmake_path(IS_PREFIX SOURCE_DIR "${candidate}" in_checkout)
      if(in_checkout)
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${candidate}")
        set(${out} "${relative}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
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

# A product file outside `outside/<layer>/` includes only that layer's
# interface: an entry ending in "/" is a folder of it, any other a header.
# A layer not listed here has no interface yet, so nothing outside it may
# include it. Tests, benchmarks and fuzz targets are not product files and
# are not checked: each drives a layer's inner parts on purpose.
#   ovisk: besides its AVSHOW_ calls, the video surface libOvisk exports
#          (video_view.h) and the sink the engine draws into (video_sink.h).
#   aviro: the AR_/AW_ calls and the core's header read, one header.
set(outside_interfaces
  "asfex asfex.h"
  "aviro aviro.h"
  "marrowin include/"
  "ovisk include/ video_view.h video_sink.h"
  "quorin include/"
  "tarvikconvert include/"
  "zentho include/")

# True into `out` when `header` (checkout-relative, in outside/<layer>/) is
# part of the layer's interface.
function(in_outside_interface layer header out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(line IN LISTS outside_interfaces)
    string(REPLACE " " ";" entries "${line}")
    list(POP_FRONT entries listed_layer)
    if(NOT listed_layer STREQUAL layer)
      continue()
    endif()
    string(LENGTH "outside/${layer}/" inner_at)
    string(SUBSTRING "${header}" ${inner_at} -1 inner)
    foreach(entry IN LISTS entries)
      string(FIND "${inner}" "${entry}" position)
      if((entry MATCHES "/$" AND position EQUAL 0) OR inner STREQUAL entry)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

set(upward "")
set(past_interface "")
set(folder_pairs "")
foreach(source IN LISTS sources)
  floor_of("${folders}" "${source}" source_floor)
  # The room of the source and the floor whose rooms hold it, if any.
  set(source_room "")
  set(source_room_floor "")
  foreach(room_floor IN LISTS room_floors)
    floor_of("${${room_floor}_room_folders}" "${source}" room)
    if(NOT room STREQUAL "")
      set(source_room ${room})
      set(source_room_floor ${room_floor})
      break()
    endif()
  endforeach()
  get_filename_component(source_folder "${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(include_line IN LISTS includes)
    if(NOT include_line MATCHES "#[ \t]*include[ \t]*(([\"<])([^\">]+)[\">])")
      continue()
    endif()
    set(spelling "${CMAKE_MATCH_1}")
    resolve_include("${source}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" header)
    if(header STREQUAL "")
      continue()
    endif()
    floor_of("${folders}" "${header}" header_floor)
    set(header_room "")
    if(NOT source_room_floor STREQUAL "")
      floor_of("${${source_room_floor}_room_folders}" "${header}" header_room)
    endif()
    set(reason "")
    if(NOT header_floor STREQUAL "" AND header_floor GREATER source_floor)
      set(reason "a higher floor")
    elseif(NOT header_room STREQUAL "" AND header_room GREATER source_room)
      set(reason "a higher ${source_room_floor} room")
    endif()
    if(NOT reason STREQUAL "")
      line_of("${source}" "${include_line}" line)
      list(APPEND upward "${source}:${line}: includes ${spelling} (${header}) from ${reason}")
    endif()
    if(header MATCHES "^outside/([^/]+)/")
      set(layer "${CMAKE_MATCH_1}")
      string(FIND "${source}" "outside/${layer}/" own)
      if(NOT own EQUAL 0)
        in_outside_interface("${layer}" "${header}" through_interface)
        if(NOT through_interface)
          line_of("${source}" "${include_line}" line)
          list(APPEND past_interface
               "${source}:${line}: includes ${spelling} (${header}) past the interface of outside/${layer}")
        endif()
      endif()
    endif()
    if(GRAPH)
      get_filename_component(header_folder "${header}" DIRECTORY)
      if(NOT header_folder STREQUAL source_folder)
        list(APPEND folder_pairs "${source_folder} -> ${header_folder}")
      endif()
    endif()
  endforeach()
endforeach()

if(GRAPH)
  list(SORT folder_pairs)
  set(graph "")
  set(previous "")
  set(count 0)
  # A last pair that matches none closes the count of the last real one.
  foreach(pair IN LISTS folder_pairs ITEMS "end")
    if(NOT pair STREQUAL previous)
      if(count GREATER 0)
        string(APPEND graph "${previous} ${count}\n")
      endif()
      set(previous "${pair}")
      set(count 0)
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${graph}")
endif()


# One line each, unwrapped, so that the names can be searched.
if(upward)
  list(LENGTH upward count)
  string(REPLACE ";" "\n" report "${upward}")
  message(NOTICE "${report}")
  message(SEND_ERROR "floor_check: ${count} include(s) run upward")
endif()
if(past_interface)
  list(LENGTH past_interface count)
  string(REPLACE ";" "\n" report "${past_interface}")
  message(NOTICE "${report}")
  message(SEND_ERROR "floor_check: ${count} include(s) reach past an outside layer's interface")
endif()
if(NOT upward AND NOT past_interface)
  message(STATUS "floor_check: ${source_count} files, every include on its own floor or lower and "
                 "through the interface of each outside layer")
endif()
