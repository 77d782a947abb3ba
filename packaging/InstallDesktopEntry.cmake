# Runs at install time: writes DIR/vantrel.desktop from VANTREL_DESKTOP_TEMPLATE for the
# folder being installed to (CMAKE_INSTALL_PREFIX, under DESTDIR when that is set), with the
# icon VANTREL_DESKTOP_ICON_FILE that the install lays into that folder.

set(_folder "${CMAKE_INSTALL_PREFIX}")

# Exec: the program's path as one quoted argument. Inside the quotes '\', '"', '`' and '$'
# take a backslash; then, as in every value of the file, each backslash is doubled, and a
# '%' is doubled since it starts a field code.
set(_exec "${_folder}/vantrel")
foreach(_special "\\" "\"" "`" "$")
  string(REPLACE "${_special}" "\\${_special}" _exec "${_exec}")
endforeach()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
set(VANTREL_DESKTOP_EXEC "\"${_exec}\"")

# Icon: a plain value, where only the backslash needs doubling.
string(REPLACE "\\" "\\\\" VANTREL_DESKTOP_ICON "${_folder}/${VANTREL_DESKTOP_ICON_FILE}")

set(_entry "$ENV{DESTDIR}${_folder}/vantrel.desktop")
message(STATUS "Installing: ${_entry}")
configure_file("${VANTREL_DESKTOP_TEMPLATE}" "${_entry}" @ONLY)
file(CHMOD "${_entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
