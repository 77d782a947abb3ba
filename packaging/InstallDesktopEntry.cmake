# Runs at install time: writes the desktop entry from VANTREL_DESKTOP_TEMPLATE for the folder
# being installed to (CMAKE_INSTALL_PREFIX, under DESTDIR when that is set).
#   VANTREL_DESKTOP_PROGRAM  the program's path below the prefix ("vantrel" or "bin/vantrel")
#   VANTREL_DESKTOP_ICON     the entry's Icon: a path below the prefix, or a theme icon's
#                            name when VANTREL_DESKTOP_ICON_IS_NAME is set
#   VANTREL_DESKTOP_ENTRY    the entry's path below the prefix
#   VANTREL_DESKTOP_MEDIA_TYPES_FILE  the file of the media types, as vantrel-media-types prints them

set(_folder "${CMAKE_INSTALL_PREFIX}")

# Exec: the program's path as one quoted argument. Inside the quotes '\', '"', '`' and '$'
# take a backslash; then, as in every value of the file, each backslash is doubled, and a
# '%' is doubled since it starts a field code.
set(_exec "${_folder}/${VANTREL_DESKTOP_PROGRAM}")
foreach(_special "\\" "\"" "`" "$")
  string(REPLACE "${_special}" "\\${_special}" _exec "${_exec}")
endforeach()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
set(VANTREL_DESKTOP_EXEC "\"${_exec}\"")

# Icon: a plain value, where only the backslash needs doubling.
if(NOT VANTREL_DESKTOP_ICON_IS_NAME)
  set(VANTREL_DESKTOP_ICON "${_folder}/${VANTREL_DESKTOP_ICON}")
endif()
string(REPLACE "\\" "\\\\" VANTREL_DESKTOP_ICON "${VANTREL_DESKTOP_ICON}")
file(READ "${VANTREL_DESKTOP_MEDIA_TYPES_FILE}" VANTREL_DESKTOP_MIME_TYPES)
string(STRIP "${VANTREL_DESKTOP_MIME_TYPES}" VANTREL_DESKTOP_MIME_TYPES)

set(_entry "$ENV{DESTDIR}${_folder}/${VANTREL_DESKTOP_ENTRY}")
message(STATUS "Installing: ${_entry}")
configure_file("${VANTREL_DESKTOP_TEMPLATE}" "${_entry}" @ONLY)
# A portable entry may be started by a double click in a file manager, which asks for the
# execute bit; an entry in share/applications is only read.
if(VANTREL_DESKTOP_ICON_IS_NAME)
  file(CHMOD "${_entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  file(CHMOD "${_entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endif()
