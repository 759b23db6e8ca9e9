# Assembles the site (SITE) beside the module emcc wrote there: the page's static files
# (WEB), the icons and the pages the web view shows (from the staged resources, STAGED), and
# the service worker, whose cache list names every file of the site and whose version is made
# from their contents, so that any change to any file makes a new version.
file(MAKE_DIRECTORY ${SITE}/icons ${SITE}/resources)
foreach(name index.html page.js manifest.webmanifest)
  file(COPY ${WEB}/${name} DESTINATION ${SITE})
endforeach()
file(GLOB icons ${ICONS}/*.png)
file(COPY ${icons} DESTINATION ${SITE}/icons)
file(REMOVE_RECURSE ${SITE}/resources/Contact_Forms)
file(COPY ${STAGED}/Contact_Forms DESTINATION ${SITE}/resources)

# emcc's file packager names the data package with a random id, read by nothing but its
# IndexedDB cache of the package, which this site does not use: an id made from the package's
# contents keeps a site built again from the same sources the same, and so the service
# worker's version, and an installed app does not fetch every file again for nothing.
file(SHA256 ${SITE}/ampacity.data package_digest)
file(READ ${SITE}/ampacity.js module_script)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${package_digest}\""
       named_script "${module_script}")
if(NOT named_script STREQUAL module_script)
  file(WRITE ${SITE}/ampacity.js.part "${named_script}")
  file(RENAME ${SITE}/ampacity.js.part ${SITE}/ampacity.js)
endif()

file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(list "")
set(digests "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND list "  \"./${file}\",\n")
endforeach()
file(READ ${WEB}/sw.js.in template)
string(SHA256 version "${digests}${template}")
string(SUBSTRING ${version} 0 16 version)
string(REPLACE "@VERSION@" "${version}" template "${template}")
string(REPLACE "@FILES@" "${list}" template "${template}")
file(WRITE ${SITE}/sw.js.part "${template}")
file(RENAME ${SITE}/sw.js.part ${SITE}/sw.js)
