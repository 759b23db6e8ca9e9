# Checks that the pure core stands alone, from what the build really did: no source of the
# core's targets included a header of the platform, the widgets, the app or SDL (the headers
# that the compiler read, as ninja recorded them), and no executable of the core links a
# library of the platform or SDL.
#
#   cmake -DNINJA=... -DBUILD_DIR=... -DOBJECTS=a.o|b.o -DEXECUTABLES=x|y -DSOURCE_DIR=... -P Core_Alone_Check.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var NINJA BUILD_DIR OBJECTS EXECUTABLES SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Core_Alone_Check: ${var} not given")
  endif()
endforeach()
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" executables "${EXECUTABLES}")

# Headers of the tree that the core may read: its own five under src/Scripts, and nothing
# else of src/ (the platform, the widgets, the app's screens and theme live there).
set(core_headers Ampacity_Tables Number_Text Language_Translations Save_Me User_Settings)
set(problems "")
set(checked 0)
foreach(object IN LISTS objects)
  file(RELATIVE_PATH relative ${BUILD_DIR} ${object})
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps ${relative}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT deps MATCHES "#deps")
    message(FATAL_ERROR "no recorded headers for ${relative} (build it first): ${err}")
  endif()
  math(EXPR checked "${checked} + 1")
  string(REPLACE "\n" ";" lines "${deps}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" header)
    get_filename_component(name "${header}" NAME_WE)
    set(outside FALSE)
    if(header MATCHES "SDL")
      set(outside TRUE)
    elseif(header MATCHES "^${SOURCE_DIR}/src/Scripts/")
      if(header MATCHES "[.]hpp" AND NOT name IN_LIST core_headers)
        set(outside TRUE)
      endif()
    elseif(header MATCHES "^${SOURCE_DIR}/src/")
      set(outside TRUE)
    endif()
    if(outside)
      string(APPEND problems "  ${relative} includes ${header}\n")
    endif()
  endforeach()
endforeach()

foreach(executable IN LISTS executables)
  file(RELATIVE_PATH relative ${BUILD_DIR} ${executable})
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands ${relative}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE commands)
  string(REGEX MATCH "[^\n]*-o ${relative}[^\n]*" link "${commands}")
  if(link STREQUAL "")
    message(FATAL_ERROR "no link command found for ${relative}")
  endif()
  foreach(library SDL2 libplatform libwidgets libampacity_app libampacity_shell libtorvane_theme)
    if(link MATCHES "${library}")
      string(APPEND problems "  ${relative} links ${library}\n")
    endif()
  endforeach()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "the core does not stand alone:\n${problems}")
endif()
message(STATUS "${checked} objects and the executables ${EXECUTABLES} use nothing of the platform")
