# Settings of the build: the maker's identity, the analytics keys and the store identifiers.
# Every value is a cache variable with a default, so a release build can set its own.

set(AMPACITY_VERSION_TEXT "1.6.5" CACHE STRING "The app's version text")
set(AMPACITY_MAKER_NAME "Torvane Corporation" CACHE STRING "The maker's company line")
set(AMPACITY_MAKER_WEB_ADDRESS "https://www.torvane.example" CACHE STRING "The maker's web site")
set(AMPACITY_MAKER_EMAIL "support@torvane.example" CACHE STRING "The maker's e-mail address")
set(AMPACITY_MAKER_PHONE "1-800-555-0142" CACHE STRING "The product specialists' telephone number")
set(AMPACITY_CONTACT_FORM_ACTION "https://www.torvane.example/contact" CACHE STRING "Where the contact form submits")

set(AMPACITY_ANALYTICS_KEY_ANDROID "TVA7K2M9Q4X8R1B5N3WD" CACHE STRING "Analytics key used on Android")
set(AMPACITY_ANALYTICS_KEY_OTHER "TVI3H6P0L9C2F7J4S8ZE" CACHE STRING "Analytics key used on every other system")

# The apps list: this calculator and two other calculators of the maker.
set(AMPACITY_APP1_APPLE_ID "1480213371" CACHE STRING "Apple store id of this app")
set(AMPACITY_APP1_ANDROID_ID "com.torvane.conductorampacity" CACHE STRING "Android package of this app")
set(AMPACITY_APP2_APPLE_ID "1480213385" CACHE STRING "Apple store id of the second app")
set(AMPACITY_APP2_ANDROID_ID "com.torvane.voltagedrop" CACHE STRING "Android package of the second app")
set(AMPACITY_APP3_APPLE_ID "1480213392" CACHE STRING "Apple store id of the third app")
set(AMPACITY_APP3_ANDROID_ID "com.torvane.conduitfill" CACHE STRING "Android package of the third app")

foreach(key AMPACITY_ANALYTICS_KEY_ANDROID AMPACITY_ANALYTICS_KEY_OTHER)
  if(NOT "${${key}}" MATCHES "^[A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9]$")
    message(FATAL_ERROR "${key} must be exactly 20 characters A-Z or 0-9, got '${${key}}'")
  endif()
endforeach()
foreach(key AMPACITY_APP1_APPLE_ID AMPACITY_APP2_APPLE_ID AMPACITY_APP3_APPLE_ID)
  if(NOT "${${key}}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${key} must be digits, got '${${key}}'")
  endif()
endforeach()
foreach(key AMPACITY_APP1_ANDROID_ID AMPACITY_APP2_ANDROID_ID AMPACITY_APP3_ANDROID_ID)
  if(NOT "${${key}}" MATCHES "^[a-zA-Z][a-zA-Z0-9_]*(\\.[a-zA-Z][a-zA-Z0-9_]*)+$")
    message(FATAL_ERROR "${key} must be an Android package name, got '${${key}}'")
  endif()
endforeach()
if(NOT "${AMPACITY_MAKER_WEB_ADDRESS}" MATCHES "^https://")
  message(FATAL_ERROR "AMPACITY_MAKER_WEB_ADDRESS must be an https address")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/Build_Settings.hpp.in
               ${CMAKE_BINARY_DIR}/generated/Build_Settings.hpp @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
