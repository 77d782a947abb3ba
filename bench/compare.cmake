# The peers that bench/compare.sh times vantrel-cli against: the same job with giflib alone
# (GifQuantizeBuffer and EGifPutLine), plus the generator of the benchmark's frames; and,
# when libcgif is installed (Debian libcgif-dev), a lean one on cgif.
add_executable(vantrel-compare-peer peer/peer.cpp)
target_link_libraries(vantrel-compare-peer PRIVATE GIF::GIF)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(CGIF QUIET IMPORTED_TARGET cgif)
endif()
if(CGIF_FOUND)
  add_executable(vantrel-compare-cgif-peer peer/cgif_peer.cpp)
  target_link_libraries(vantrel-compare-cgif-peer PRIVATE PkgConfig::CGIF)
endif()
