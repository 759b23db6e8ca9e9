# Copies a desktop build's resource folder (FROM) to the web build's (TO), leaving out the
# build's own files and putting the web app's icons (Web/) in a folder of their own (ICONS), with each font cut down to the letters the app draws (UNICODES): the
# glyphs kept keep their outlines, hinting, metrics and kerning, so texts measure and look
# as on the desktop.
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(file IN LISTS files)
  if(file MATCHES "^CMakeFiles/|\\.cmake$|\\.part$|^Makefile$|\\.ninja")
    continue()
  endif()
  if(file MATCHES "^Web/(.*)$")
    string(REPLACE "@2x" "" name ${CMAKE_MATCH_1})
    file(COPY_FILE ${FROM}/${file} ${ICONS}/${name})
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
  endif()
endforeach()
