# Installs the build's system layout into a DESTDIR for the prefix /usr, then checks the FHS
# layout, runs the desktop entry (and the portable folder's) and the AppStream metadata
# through their validators, and
# has the installed vantrel-cli (which finds its artwork in ../share/vantrel) make the avatar
# the build's own vantrel-cli makes.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DDESKTOP_FILE_VALIDATE=<path>
#         -DAPPSTREAMCLI=<path> -P SystemInstallTest.cmake

file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/root")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
unset(ENV{DESTDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(id org.vantrel.Vantrel)
set(expected bin/vantrel bin/vantrel-cli share/vantrel/img/v1.bmp share/vantrel/img/v30.bmp
    share/vantrel/img/u1.bmp share/vantrel/img/u14.bmp share/applications/${id}.desktop
    share/metainfo/${id}.metainfo.xml share/man/man1/vantrel.1.gz share/man/man1/vantrel-cli.1.gz
    share/doc/vantrel/copyright share/bash-completion/completions/vantrel-cli
    share/zsh/vendor-completions/_vantrel-cli share/fish/vendor_completions.d/vantrel-cli.fish)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${root}/usr/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# Nothing of the portable folder's: no work folder, nothing beside the programs.
file(GLOB beside RELATIVE "${root}/usr" "${root}/usr/*")
list(SORT beside)
if(NOT beside STREQUAL "bin;share")
  message(FATAL_ERROR "more than bin/ and share/ in the prefix: ${beside}")
endif()
file(GLOB programs RELATIVE "${root}/usr/bin" "${root}/usr/bin/*")
list(SORT programs)
if(NOT programs STREQUAL "vantrel;vantrel-cli")
  message(FATAL_ERROR "more than the programs in bin/: ${programs}")
endif()

# Each icon has the size of its folder.
foreach(size 16 256)
  file(READ "${root}/usr/share/icons/hicolor/${size}x${size}/apps/${id}.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  math(EXPR side "0x${dimensions}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR want "(${size} << 32) | ${size}" OUTPUT_FORMAT HEXADECIMAL)
  if(NOT side STREQUAL want)
    message(FATAL_ERROR "the ${size}x${size} icon is ${dimensions}")
  endif()
endforeach()

set(entry "${root}/usr/share/applications/${id}.desktop")
file(STRINGS "${entry}" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"/usr/bin/vantrel\" %f")
  message(FATAL_ERROR "wrong entry: ${exec}")
endif()
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=${id}")
  message(FATAL_ERROR "wrong entry: ${icon}")
endif()
# The media types are the decoders' format table's, every format's usual type among them.
# (Read whole: file(STRINGS) would escape the semicolons.)
file(READ "${entry}" content)
string(REGEX MATCH "\nMimeType=[^\n]*" types "${content}")
string(STRIP "${types}" types)
file(READ "${BUILD}/packaging/media-types.txt" table)
string(STRIP "${table}" table)
if(NOT types STREQUAL "MimeType=${table}")
  message(FATAL_ERROR "wrong entry: ${types}\nthe format table gives ${table}")
endif()
foreach(type image/jpeg image/bmp image/png image/webp image/heic image/heif image/avif image/gif
             image/vnd.microsoft.icon image/x-win-bitmap image/vnd.zbrush.pcx)
  string(FIND "${types}" "=${type};" at_start)
  string(FIND "${types}" ";${type};" inside)
  if(at_start EQUAL -1 AND inside EQUAL -1)
    message(FATAL_ERROR "the entry does not list ${type}: ${types}")
  endif()
endforeach()
foreach(key Name GenericName Comment)
  file(STRINGS "${entry}" found REGEX "^${key}\\[zh_CN\\]=")
  if(NOT found)
    message(FATAL_ERROR "the entry has no Chinese ${key}")
  endif()
endforeach()

# desktop-file-validate reports some errors with status 0 ("will be fatal in the future"),
# so its words count, not only its status.
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE status OUTPUT_VARIABLE said
                ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR said MATCHES "error|warning")
  message(FATAL_ERROR "desktop-file-validate (${status}):\n${said}")
endif()
# The portable folder's entry passes the same validator.
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}/portable" --component portable
                RESULT_VARIABLE status OUTPUT_QUIET)
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${WORK}/portable/vantrel.desktop" RESULT_VARIABLE valid
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT valid EQUAL 0 OR said MATCHES "error|warning")
  message(FATAL_ERROR "the portable entry (install ${status}, desktop-file-validate ${valid}):\n${said}")
endif()

execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --no-color
                        "${root}/usr/share/metainfo/${id}.metainfo.xml"
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate (${status}):\n${said}")
endif()

execute_process(COMMAND "${root}/usr/bin/vantrel-cli" make "${BUILD}/out/img/v7.bmp" -o "${WORK}/installed.gif"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
execute_process(COMMAND "${BUILD}/out/vantrel-cli" make "${BUILD}/out/img/v7.bmp" -o "${WORK}/built.gif"
                RESULT_VARIABLE built)
if(NOT status EQUAL 0 OR NOT built EQUAL 0)
  message(FATAL_ERROR "vantrel-cli make failed (installed ${status}, built ${built}): ${errors}")
endif()
file(SHA256 "${WORK}/installed.gif" installed_hash)
file(SHA256 "${WORK}/built.gif" built_hash)
if(NOT installed_hash STREQUAL built_hash)
  message(FATAL_ERROR "the installed vantrel-cli makes another GIF")
endif()
file(REMOVE_RECURSE "${WORK}")
