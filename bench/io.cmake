# File access: whole-file reads and safe writes at the sizes the composer meets, beside the
# parallel read and the closing on a worker that they once used (see io/ReadFile.cpp).
add_executable(io_bench io/FileBench.cpp)
target_link_libraries(io_bench PRIVATE vantrel_io vantrel_gif benchmark::benchmark)
