# Copies a desktop build's resource folder (FROM) to the web build's (TO), leaving out the
# build's own files and putting the web app's icons (Web/) in a folder of their own (ICONS), with each font cut down to the letters the app draws (UNICODES): the
# glyphs kept keep their outlines, hinting, metrics and kerning, so texts measure and look
# as on the desktop. PNGs are recompressed losslessly (OPTIPNG): the same pixels in fewer bytes.
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(file IN LISTS files)
  if(file MATCHES "^CMakeFiles/|\\.cmake$|\\.part$|^Makefile$|\\.ninja")
    continue()
  endif()
  # The desktop's launcher icon: the page has icons of its own (Web/), and the app draws none.
  if(file STREQUAL "Images/App_Icon.png")
    continue()
  endif()
  if(file MATCHES "^Web/(.*)$")
    string(REPLACE "@2x" "" name ${CMAKE_MATCH_1})
    file(COPY_FILE ${FROM}/${file} ${ICONS}/${name})
    list(APPEND pngs ${ICONS}/${name})
    continue()
  endif()
  get_filename_component(dir ${TO}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(file MATCHES "\\.ttf$")
    execute_process(
      COMMAND ${PYFTSUBSET} ${FROM}/${file} --unicodes=${UNICODES} --layout-features=* --output-file=${TO}/${file}
      RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot subset ${file}: ${errors}")
    endif()
  else()
    file(COPY ${FROM}/${file} DESTINATION ${dir})
    if(file MATCHES "\\.png$")
      list(APPEND pngs ${TO}/${file})
    endif()
  endif()
endforeach()

if(OPTIPNG AND pngs)
  execute_process(COMMAND ${OPTIPNG} -quiet -o2 -strip all ${pngs} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "optipng failed on the staged images")
  endif()
endif()
