# Runs at build time: writes the AppStream metadata from its template, with a <mediatype>
# for each media type in the file MEDIA_TYPES (as vantrel-media-types prints them).
#   cmake -DTEMPLATE=... -DMEDIA_TYPES=... -DOUTPUT=... -DVANTREL_APP_ID=... -DVANTREL_WEB_ADDRESS=...
#         -DPROJECT_VERSION=... -P WriteMetainfo.cmake
file(READ "${MEDIA_TYPES}" _types)
string(STRIP "${_types}" _types)
set(VANTREL_METAINFO_MEDIA_TYPES "")
foreach(_type IN LISTS _types)
  if(_type)
    string(APPEND VANTREL_METAINFO_MEDIA_TYPES "    <mediatype>${_type}</mediatype>\n")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
