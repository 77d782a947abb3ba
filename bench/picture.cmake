# Scaling and drawing: the save command draws a photo-sized avatar into 142 x 142 thirty times.
add_executable(picture_bench picture/ScaleBench.cpp)
target_link_libraries(picture_bench PRIVATE vantrel_picture benchmark::benchmark benchmark::benchmark_main)
