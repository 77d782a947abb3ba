# The program's file names and counts (src/layout/ProgramFiles.h), the drawing panel's places
# (src/layout/Panel.h) and the preview card's size (src/layout/PreviewCard.h), read from the
# headers the C++ side takes them from too: each "inline constexpr TYPE kName = VALUE;" line
# becomes PREFIX_kName (a string literal without its quotes, or a number), and a change of a
# header configures the build again.

# vantrel_read_constants(HEADER PREFIX NAMES...): reads HEADER, failing when one of NAMES is not
# defined on one line with a plain value.
function(vantrel_read_constants header prefix)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
  set(_definition "^inline constexpr [A-Za-z_:]+ (k[A-Za-z]+) = (\"([^\"]*)\"|([0-9]+));")
  file(STRINGS "${header}" _lines REGEX "${_definition}")
  foreach(_line IN LISTS _lines)
    string(REGEX MATCH "${_definition}" _ "${_line}")
    # A string literal's text is group 3, a number group 4; the other is empty.
    set(${prefix}_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}${CMAKE_MATCH_4}" PARENT_SCOPE)
    set(_defined_${CMAKE_MATCH_1} TRUE)
  endforeach()
  foreach(_name IN LISTS ARGN)
    if(NOT _defined_${_name})
      message(FATAL_ERROR "${header} does not define ${_name} on one line")
    endif()
  endforeach()
endfunction()

vantrel_read_constants("${PROJECT_SOURCE_DIR}/src/layout/ProgramFiles.h" VANTREL_FILES
  kArtworkFolder kFrameCount kBackgroundFramePrefix kBadgeCount kBadgePrefix kFramesFolder
  kBitmapExtension kSkinDataFile kSkinLibraryFile kPreviewFile kIconFile kIconPngFile)
vantrel_read_constants("${PROJECT_SOURCE_DIR}/src/layout/Panel.h" VANTREL_PANEL kPanelSize)
vantrel_read_constants("${PROJECT_SOURCE_DIR}/src/layout/PreviewCard.h" VANTREL_CARD kShownWidth kShownHeight)

# The headers alone, for every target that names the program's files or the panel's places.
add_library(vantrel_layout INTERFACE)
target_include_directories(vantrel_layout INTERFACE "${PROJECT_SOURCE_DIR}/src")
