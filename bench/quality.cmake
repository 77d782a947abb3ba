# The libvips peer of bench/quality.sh, one process that encodes the exact frames: built
# when libvips's headers are installed (Debian libvips-dev).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VIPS QUIET IMPORTED_TARGET vips)
endif()
if(VIPS_FOUND)
  add_executable(vantrel-quality-vips-peer peer/vips_peer.c)
  target_link_libraries(vantrel-quality-vips-peer PRIVATE PkgConfig::VIPS)
endif()
