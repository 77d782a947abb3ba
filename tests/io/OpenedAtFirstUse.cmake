# The programs start without the libraries they open at their first use: none of them is
# among a program's NEEDED entries (which the dynamic loader would load at every start).
#
# cmake -DOBJDUMP=... -DPROGRAMS="a;b" -DSONAMES="libx.so.1;..." -P OpenedAtFirstUse.cmake
foreach(_program IN LISTS PROGRAMS)
  execute_process(COMMAND "${OBJDUMP}" -p "${_program}" OUTPUT_VARIABLE _dump RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${_program}")
  endif()
  foreach(_soname IN LISTS SONAMES)
    string(REGEX MATCH "NEEDED +${_soname}" _linked "${_dump}")
    if(_linked)
      message(FATAL_ERROR "${_program} links ${_soname}, which it should open only at its first use")
    endif()
  endforeach()
  message(STATUS "${_program}: none of ${SONAMES} linked")
endforeach()
