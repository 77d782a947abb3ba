# Installs the build into a fresh folder whose name needs quoting in a desktop entry, then
# checks the portable layout (the install's portable component), the entry's Exec (which
# takes the picture to open) and Icon, and that the installed vantrel-cli
# finds its artwork there.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P InstallLayoutTest.cmake

file(REMOVE_RECURSE "${WORK}")
set(folder "${WORK}/Vantrel \"portable\" $HOME")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${folder}" --component portable
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file vantrel vantrel-cli vantrel.png vantrel.desktop img/v1.bmp img/v30.bmp img/u1.bmp img/u14.bmp)
  if(NOT EXISTS "${folder}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${folder}/r")
  message(FATAL_ERROR "no work folder r/")
endif()

# Exec: one quoted argument; '"' and '$' take a backslash, which the file's string syntax doubles.
file(STRINGS "${folder}/vantrel.desktop" exec REGEX "^Exec=")
set(expected "Exec=\"${WORK}/Vantrel \\\\\"portable\\\\\" \\\\$HOME/vantrel\" %f")
if(NOT exec STREQUAL expected)
  message(FATAL_ERROR "wrong entry:\n  ${exec}\nexpected\n  ${expected}")
endif()
file(STRINGS "${folder}/vantrel.desktop" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=${folder}/vantrel.png")
  message(FATAL_ERROR "wrong entry: ${icon}")
endif()

execute_process(COMMAND "${folder}/vantrel-cli" make "${folder}/img/v1.bmp" -o "${WORK}/avatar.gif"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/avatar.gif")
  message(FATAL_ERROR "the installed vantrel-cli make failed (${status}): ${errors}")
endif()
file(REMOVE_RECURSE "${WORK}")
