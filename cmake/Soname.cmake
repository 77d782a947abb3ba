# vantrel_soname(VAR NAME LIBRARIES...): the SONAME of the shared library among LIBRARIES
# (full paths, as pkg-config or a find module gives them) whose file name starts with
# NAME: the name the program asks the dynamic loader for when it opens the library at its
# first use instead of linking it. Every such name is also kept in the global property
# VANTREL_OPENED_AT_FIRST_USE, which a test checks the programs do not link, and the Debian
# package holding the library in VANTREL_OPENED_AT_FIRST_USE_PACKAGES, which the program's
# package depends on (dpkg-shlibdeps sees only linked libraries).
function(vantrel_soname var name)
  foreach(_library IN LISTS ARGN)
    get_filename_component(_file "${_library}" NAME)
    if(NOT _file MATCHES "^${name}\\.so")
      continue()
    endif()
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${_library}" OUTPUT_VARIABLE _dump RESULT_VARIABLE _status
                    ERROR_QUIET)
    if(_status EQUAL 0 AND _dump MATCHES "SONAME +([^\r\n ]+)")
      set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      set_property(GLOBAL APPEND PROPERTY VANTREL_OPENED_AT_FIRST_USE "${CMAKE_MATCH_1}")
      get_filename_component(_real "${_library}" REALPATH)
      execute_process(COMMAND dpkg-query -S "${_real}" OUTPUT_VARIABLE _owner RESULT_VARIABLE _status ERROR_QUIET)
      if(_status EQUAL 0 AND _owner MATCHES "^([^:, ]+)")
        set_property(GLOBAL APPEND PROPERTY VANTREL_OPENED_AT_FIRST_USE_PACKAGES "${CMAKE_MATCH_1}")
      endif()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no SONAME found for ${name} among: ${ARGN}")
endfunction()
