# The folders' layers (docs/architecture.md, "Layers"): each folder of the program includes only the folders listed
# after it here, and each of those stands above it in this list. Included by the top CMakeLists.txt, it gives the
# list and pelorin_include_rules(); run as a script it checks the sources:
#   cmake -DSOURCE_DIR=<tree> -P cmake/IncludeRules.cmake
# and fails naming every #include "<folder>/..." that a folder may not make. tests/, bench/ and fuzz/ drive the
# program from outside and are not checked.
set(PELORIN_LAYERS
    "Kripto:"
    "base:"
    "protocol:Kripto base"
    "link:Kripto base protocol"
    "db:base protocol"
    "winui:base"
    "companions:protocol"
    "watch:Kripto base protocol link winui companions"
    "support:Kripto base protocol link db winui companions"
    "settings:base protocol"
    "formMainConsole:Kripto base protocol link db winui companions watch support settings"
    "app:Kripto base protocol link db winui companions watch support settings formMainConsole"
    "installer:protocol"
    "peer:Kripto base protocol link db")

set(PELORIN_LAYER_FOLDERS "")
foreach(layer IN LISTS PELORIN_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${layer}")
  list(APPEND PELORIN_LAYER_FOLDERS ${folder})
endforeach()

# Every source of the checked folders, for the build to check again when one changes.
function(pelorin_layer_sources out root)
  set(globs "")
  foreach(folder IN LISTS PELORIN_LAYER_FOLDERS)
    list(APPEND globs ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "IncludeRules.cmake: give -DSOURCE_DIR=<the source tree>")
endif()
set(faults "")
set(above "")
foreach(layer IN LISTS PELORIN_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${layer}")
  string(REGEX REPLACE "^[^:]*:" "" allowed "${layer}")
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  # The list itself is layered: a folder uses only folders above it.
  foreach(used IN LISTS allowed)
    if(NOT used IN_LIST above)
      list(APPEND faults "cmake/IncludeRules.cmake: ${folder} may use ${used}, which is not above it")
    endif()
  endforeach()
  list(APPEND above ${folder})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" used "${line}")
      if(used STREQUAL folder OR NOT used IN_LIST PELORIN_LAYER_FOLDERS OR used IN_LIST allowed)
        continue()
      endif()
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      list(JOIN allowed ", " may)
      list(APPEND faults "${source} includes ${header}: ${folder}/ may include only ${may}")
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A folder includes one it may not (cmake/IncludeRules.cmake):\n  ${text}")
endif()
