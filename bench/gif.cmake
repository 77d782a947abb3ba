# The composer's hot pieces: LZW (beside giflib's on the same indices), the two
# conversions, and AddFrame/WriteGif as the save command drives them. Build in Release.
add_executable(gif_bench gif/GifBench.cpp)
target_link_libraries(gif_bench PRIVATE vantrel_gif vantrel_picture GIF::GIF benchmark::benchmark
                      benchmark::benchmark_main)
