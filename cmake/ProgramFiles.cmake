# The program's file names and counts, read from src/layout/ProgramFiles.h, where the C++
# side takes them from too: each "inline constexpr TYPE kName = VALUE;" line becomes
# VANTREL_FILES_kName (a string literal without its quotes), and a change of the header
# configures the build again.
set(_header "${PROJECT_SOURCE_DIR}/src/layout/ProgramFiles.h")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_header}")
set(_definition "^inline constexpr [A-Za-z_:]+ (k[A-Za-z]+) = (\"([^\"]*)\"|([0-9]+))")
file(STRINGS "${_header}" _lines REGEX "${_definition}")
foreach(_line IN LISTS _lines)
  string(REGEX MATCH "${_definition}" _ "${_line}")
  # A string literal's text is group 3, a number group 4; the other is empty.
  set(VANTREL_FILES_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
endforeach()
foreach(_name kArtworkFolder kFrameCount kBackgroundFramePrefix kBadgeCount kBadgePrefix kFramesFolder
              kBitmapExtension kSkinDataFile kSkinLibraryFile kPreviewFile kIconFile kIconPngFile)
  if(NOT DEFINED VANTREL_FILES_${_name})
    message(FATAL_ERROR "${_header} does not define ${_name} on one line")
  endif()
endforeach()

# The header alone, for every target that names the program's files.
add_library(vantrel_layout INTERFACE)
target_include_directories(vantrel_layout INTERFACE "${PROJECT_SOURCE_DIR}/src")
