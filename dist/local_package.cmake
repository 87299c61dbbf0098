# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): each .deb loses the
# Maintainer field CPack had to give it (dist/CMakeLists.txt says why). Only the control member
# is made again, from the same files with that one line gone; the files the package installs stay
# byte for byte as CPack packed them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${package}.control")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${CPACK_INSTALLPANE_AR}" x "${package}" control.tar.gz
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "${package}: cannot take its control member out: ${said}")
  endif()
  execute_process(COMMAND "${CPACK_INSTALLPANE_TAR}" --list --gzip --file control.tar.gz
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(NOT failed)
    execute_process(COMMAND "${CPACK_INSTALLPANE_TAR}" --extract --gzip --file control.tar.gz
      WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
  endif()
  if(failed)
    message(FATAL_ERROR "${package}: cannot read its control member: ${said}")
  endif()

  file(READ "${work}/control" control)
  set(standIn "Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}\n")
  string(FIND "${control}" "${standIn}" at)
  # A CPack that writes the field otherwise, or not at all, is noticed rather than shipped.
  if(at EQUAL -1)
    message(FATAL_ERROR "${package}: its control file has no \"${standIn}\"")
  endif()
  string(REPLACE "${standIn}" "" control "${control}")
  file(WRITE "${work}/control" "${control}")

  string(REPLACE "\n" ";" members "${members}")
  # As CPack packs it: owned by root, readable by all.
  execute_process(COMMAND "${CPACK_INSTALLPANE_TAR}" --create --gzip --owner=0 --group=0
      --numeric-owner --mode=u=rw,go=r --file control.tar.gz ${members}
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(NOT failed)
    # In place: dpkg wants debian-binary, then the control member, then the data.
    execute_process(COMMAND "${CPACK_INSTALLPANE_AR}" r "${package}" control.tar.gz
      WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed ERROR_VARIABLE said)
  endif()
  if(failed)
    message(FATAL_ERROR "${package}: cannot put its control member back: ${said}")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
