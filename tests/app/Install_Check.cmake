# Installs the build into a fresh prefix and checks what lands there: the app and its web view
# helper, the sizing tool (which must answer from there), the resource tree, the desktop entry
# (its Exec naming the installed app) and the icon. Then the installed app, run from the prefix alone, must draw the same first screen as
# the app of the build tree: it found its images and fonts under <prefix>/share.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DBUILD_APP=... [-DDEFAULT_SHARE=...] -P Install_Check.cmake
foreach(var BUILD_DIR WORK_DIR BUILD_APP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Install_Check: ${var} not given")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/documents)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

foreach(file
    bin/ampacity
    bin/ampacity-size
    share/conductor-ampacity/Images/Main_Logo_English.png
    share/conductor-ampacity/Images/Main_Logo_Spanish@2x.png
    share/conductor-ampacity/Images/Conductor_Ampacity_Logo@4x.png
    share/conductor-ampacity/Torvane_Theme/Torvane_Widgets.png
    share/conductor-ampacity/Torvane_Theme/Torvane_Icons@4x.png
    share/conductor-ampacity/Fonts/DINAlternate-Bold.ttf
    share/conductor-ampacity/Fonts/System-Bold.ttf
    share/conductor-ampacity/Contact_Forms/Contact_Form_English.html
    share/conductor-ampacity/Contact_Forms/Contact_Form_Spanish.html
    share/applications/conductor-ampacity.desktop
    share/icons/hicolor/256x256/apps/conductor-ampacity.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# CMake's own files of the resource folder stay behind.
file(GLOB_RECURSE stray ${prefix}/share/conductor-ampacity/*.cmake ${prefix}/share/conductor-ampacity/CMakeFiles/*)
if(stray)
  message(FATAL_ERROR "build files installed: ${stray}")
endif()

# The sizing tool, run from the prefix, on README's example.
execute_process(COMMAND ${prefix}/bin/ampacity-size --material copper --rating 75 --current 42 --ambient 35
                        --scale celsius
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Conductor Size: 8 AWG")
  message(FATAL_ERROR "the installed ampacity-size failed (${rc}):\n${out}\n${err}")
endif()

file(READ ${prefix}/share/applications/conductor-ampacity.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Conductor Ampacity" "Exec=${prefix}/bin/ampacity"
             "Icon=conductor-ampacity" "Terminal=false")
  string(FIND "${entry}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}:\n${entry}")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/conductor-ampacity.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
  endif()
endif()

# The first screen, from the installed app (run outside the build tree) and from the build's.
file(WRITE ${WORK_DIR}/documents/User_Settings.json
     "{\"TC_Accepted\":true,\"Toggle_Settings\":true,\"Measurement\":\"Standard\",\"Language\":2,\"Temperature\":\"Fahrenheit\"}")
foreach(which installed build)
  if(which STREQUAL "installed")
    set(app ${prefix}/bin/ampacity)
  else()
    set(app ${BUILD_APP})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
                          ${app} --screenshot ${WORK_DIR}/${which}.png --documents ${WORK_DIR}/documents
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK_DIR}/${which}.png)
    message(FATAL_ERROR "the ${which} app failed (${rc}):\n${out}\n${err}")
  endif()
  if(err MATCHES "no resource folder")
    message(FATAL_ERROR "the ${which} app found no resources:\n${err}")
  endif()
endforeach()
# Without its share folder the installed app finds no resources: it did read them from there.
if(DEFINED DEFAULT_SHARE AND NOT EXISTS ${DEFAULT_SHARE})
  file(RENAME ${prefix}/share/conductor-ampacity ${prefix}/share/conductor-ampacity.away)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
                          ${prefix}/bin/ampacity --headless --documents ${WORK_DIR}/documents
                  WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(RENAME ${prefix}/share/conductor-ampacity.away ${prefix}/share/conductor-ampacity)
  if(NOT err MATCHES "no resource folder")
    message(FATAL_ERROR "the installed app found resources outside its prefix:\n${out}\n${err}")
  endif()
endif()

file(SHA256 ${WORK_DIR}/installed.png installed_hash)
file(SHA256 ${WORK_DIR}/build.png build_hash)
if(NOT installed_hash STREQUAL build_hash)
  message(FATAL_ERROR "the installed app draws another first screen than the build's "
                      "(${WORK_DIR}/installed.png, ${WORK_DIR}/build.png)")
endif()
message(STATUS "installed into ${prefix}; the installed app draws the build's first screen")
