# Reads the profile INSTALLPANE_PROFILE names (a file in profiles/ by its name, or a path) and
# refuses, with one line, a profile that cannot make a working pane. Every PROFILE_* value is
# then set, PROFILE_*_C holds each text as the body of a C++ string literal and PROFILE_*_XML as
# the text of an XML element. Each refusal
# begins with a space, which keeps CMake from wrapping it, as it does a plain message, at a long
# path.
set(INSTALLPANE_PROFILE "InDesignCC2014" CACHE STRING
  "The target profile: a file of profiles/ by its name, or the path of one")
if(EXISTS "${PROJECT_SOURCE_DIR}/profiles/${INSTALLPANE_PROFILE}.cmake")
  set(INSTALLPANE_PROFILE_FILE "${PROJECT_SOURCE_DIR}/profiles/${INSTALLPANE_PROFILE}.cmake")
elseif(EXISTS "${INSTALLPANE_PROFILE}" AND NOT IS_DIRECTORY "${INSTALLPANE_PROFILE}")
  get_filename_component(INSTALLPANE_PROFILE_FILE "${INSTALLPANE_PROFILE}" ABSOLUTE)
else()
  message(FATAL_ERROR " INSTALLPANE_PROFILE ${INSTALLPANE_PROFILE}: no such profile in profiles/ nor such a file")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${INSTALLPANE_PROFILE_FILE}")

set(_profile_texts APP_ID APP_FOLDER APP_DISPLAY_NAME PANE_CLASS DEMO_VENDOR DEMO_LATER_NAME
  DEMO_SIBLING_NAME DEMO_SIBLING_ID)
set(_profile_numbers BUNDLE_VERSION_DIV_FACTOR VERSION_SUPPORTED RECURSIVE_DIR_DEPTH)
foreach(key IN LISTS _profile_texts _profile_numbers)
  unset(PROFILE_${key})
endforeach()
include("${INSTALLPANE_PROFILE_FILE}")

function(_profile_refuse why)
  message(FATAL_ERROR " profile ${INSTALLPANE_PROFILE_FILE}: ${why}")
endfunction()

foreach(key IN LISTS _profile_texts)
  if(NOT DEFINED PROFILE_${key} OR "${PROFILE_${key}}" STREQUAL "")
    _profile_refuse("PROFILE_${key} is missing or empty")
  endif()
  # A name becomes a path component of the bundle, the link or a demo copy.
  if("${PROFILE_${key}}" MATCHES "/" AND NOT key MATCHES "_ID$")
    _profile_refuse("PROFILE_${key} \"${PROFILE_${key}}\" holds a /")
  endif()
  # Byte by byte: control characters would break the texts and names made of it.
  string(HEX "${PROFILE_${key}}" hex)
  if(hex MATCHES "^(..)*(0[0-9a-f]|1[0-9a-f]|7f)")
    _profile_refuse("PROFILE_${key} holds a control character")
  endif()
  string(REPLACE "\\" "\\\\" literal "${PROFILE_${key}}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  set(PROFILE_${key}_C "${literal}")
  string(REPLACE "&" "&amp;" xml "${PROFILE_${key}}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  set(PROFILE_${key}_XML "${xml}")
endforeach()
foreach(key IN LISTS _profile_numbers)
  # Signed 32-bit integers, written plainly.
  if(NOT "${PROFILE_${key}}" MATCHES "^-?[0-9]+$" OR "${PROFILE_${key}}" MATCHES "^-?0[0-9]"
     OR "${PROFILE_${key}}" LESS -2147483648 OR "${PROFILE_${key}}" GREATER 2147483647)
    _profile_refuse("PROFILE_${key} \"${PROFILE_${key}}\" is not a 32-bit whole number")
  endif()
endforeach()
if(PROFILE_BUNDLE_VERSION_DIV_FACTOR EQUAL 0)
  _profile_refuse("PROFILE_BUNDLE_VERSION_DIV_FACTOR is 0, and the version rule divides by it")
endif()
# The lowest version of -2147483648 divided by -1 overflows: the rule would crash on such an
# Info.plist rather than refuse it.
if(PROFILE_BUNDLE_VERSION_DIV_FACTOR EQUAL -1)
  _profile_refuse("PROFILE_BUNDLE_VERSION_DIV_FACTOR is -1, and the lowest version divided by it overflows")
endif()
# The version nearest 0 that gives the quotient must be a 32-bit value, or no copy ever passes.
math(EXPR _profile_nearest "${PROFILE_VERSION_SUPPORTED} * ${PROFILE_BUNDLE_VERSION_DIV_FACTOR}")
if(_profile_nearest LESS -2147483648 OR _profile_nearest GREATER 2147483647)
  _profile_refuse("no 32-bit version divided by PROFILE_BUNDLE_VERSION_DIV_FACTOR ${PROFILE_BUNDLE_VERSION_DIV_FACTOR} gives PROFILE_VERSION_SUPPORTED ${PROFILE_VERSION_SUPPORTED}")
endif()
# The class is a C++ class whose name makes the bundle's and the hand-off link's file names, the
# link's temporary name the longest: ".<class>.<12 hex digits>" within the 255 bytes of a name.
set(_profile_keywords alignas alignof and and_eq asm auto bitand bitor bool break case catch char
  char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
  continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
  explicit export extern false float for friend goto if inline int long mutable namespace new
  noexcept not not_eq nullptr operator or or_eq private protected public register
  reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
  switch template this thread_local throw true try typedef typeid typename union unsigned using
  virtual void volatile wchar_t while xor xor_eq)
list(FIND _profile_keywords "${PROFILE_PANE_CLASS}" _profile_keyword)
if(NOT PROFILE_PANE_CLASS MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
  _profile_refuse("PROFILE_PANE_CLASS \"${PROFILE_PANE_CLASS}\" is not an identifier")
elseif(_profile_keyword GREATER -1)
  _profile_refuse("PROFILE_PANE_CLASS \"${PROFILE_PANE_CLASS}\" is a C++ keyword, not an identifier")
endif()
string(LENGTH "${PROFILE_PANE_CLASS}" _profile_class_length)
if(_profile_class_length GREATER 241)
  _profile_refuse("PROFILE_PANE_CLASS is ${_profile_class_length} characters long, and the hand-off link's temporary name leaves it 241")
endif()
# The versions the version rule takes, for the texts that name them.
math(EXPR PROFILE_LOWEST_VERSION "${PROFILE_VERSION_SUPPORTED} * ${PROFILE_BUNDLE_VERSION_DIV_FACTOR}")
math(EXPR PROFILE_HIGHEST_VERSION "${PROFILE_LOWEST_VERSION} + ${PROFILE_BUNDLE_VERSION_DIV_FACTOR} - 1")
message(STATUS "Target profile: ${PROFILE_APP_DISPLAY_NAME} (${PROFILE_APP_ID}), pane ${PROFILE_PANE_CLASS}")
