# A site assembled again from the same files has the same service worker, whatever random
# id emcc's file packager gave the data package this time; a changed file makes a new version.
#   cmake -DMAKE_SITE=... -DWEB=... -DWORK=... -P site_version_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/staged/Contact_Forms ${WORK}/icons ${WORK}/site)
file(WRITE ${WORK}/staged/Contact_Forms/Form.html "<p>form</p>\n")
file(WRITE ${WORK}/icons/icon-192.png "not really a picture")

# The module's script as the packager writes it, with the package's id `uuid`.
function(write_module uuid)
  file(WRITE ${WORK}/site/ampacity.js
       "var PACKAGE_UUID=metadata[\"package_uuid\"];loadPackage({\"files\":[],\"remote_package_size\":5,\"package_uuid\":\"${uuid}\"})})()\n")
endfunction()

function(assemble out_version out_script)
  execute_process(COMMAND ${CMAKE_COMMAND} -DWEB=${WEB} -DSTAGED=${WORK}/staged -DICONS=${WORK}/icons -DSITE=${WORK}/site
                          -P ${MAKE_SITE}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "make_site.cmake failed: ${output}")
  endif()
  file(STRINGS ${WORK}/site/sw.js version REGEX "const VERSION = ")
  if(NOT version)
    message(FATAL_ERROR "no version in sw.js")
  endif()
  file(READ ${WORK}/site/ampacity.js script)
  set(${out_version} "${version}" PARENT_SCOPE)
  set(${out_script} "${script}" PARENT_SCOPE)
endfunction()

file(WRITE ${WORK}/site/ampacity.data "12345")
write_module("fc64b308-c437-4c37-88f4-491108928eb4")
assemble(first first_script)
write_module("cde79c9f-918f-46de-9fba-87a74628e7ad")
assemble(again again_script)
if(NOT first STREQUAL again)
  message(FATAL_ERROR "the same files gave two versions: ${first} and ${again}")
endif()
if(NOT first_script STREQUAL again_script)
  message(FATAL_ERROR "the same package gave two scripts:\n${first_script}\n${again_script}")
endif()
if(first_script MATCHES "fc64b308")
  message(FATAL_ERROR "the packager's random id is still in the script: ${first_script}")
endif()

file(WRITE ${WORK}/site/ampacity.data "12346")
write_module("fc64b308-c437-4c37-88f4-491108928eb4")
assemble(changed changed_script)
if(changed STREQUAL first)
  message(FATAL_ERROR "a changed data package kept the version ${first}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "site versions: ${first}, changed: ${changed}")
