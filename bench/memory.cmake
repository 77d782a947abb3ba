# The worst pictures of each format for bench/memory.sh, written by the decoder tests' own
# fixture writers.
find_package(GTest REQUIRED)  # the fixture writers report through GoogleTest's types
add_executable(vantrel-bench-worst-pictures memory/WorstPictures.cpp)
target_include_directories(vantrel-bench-worst-pictures PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(vantrel-bench-worst-pictures PRIVATE vantrel_picture GTest::gtest JPEG::JPEG GIF::GIF PNG::PNG
                                                           TIFF::TIFF PkgConfig::WEBP_ENCODE PkgConfig::HEIF)
