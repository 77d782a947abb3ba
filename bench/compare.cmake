# The peer that bench/compare.sh times vantrel-cli against: the same job with giflib alone
# (GifQuantizeBuffer and EGifPutLine), plus the generator of the benchmark's frames.
add_executable(vantrel-compare-peer peer/peer.cpp)
target_link_libraries(vantrel-compare-peer PRIVATE GIF::GIF)
