#include "gif/ImageQuantLibrary.h"

// libimagequant linked into the program, in a build without a dynamic loader
// (ImageQuantLibrary.cpp opens it elsewhere). It is built there without OpenMP: the two
// OpenMP calls the conversion makes are answered as by a run-time of one thread.
extern "C" {
int omp_get_max_threads() {
    return 1;
}
void omp_set_num_threads(int) {}
}

namespace vantrel::gif {

const ImageQuantLibrary* imageQuantLibrary() {
    return io::linkedOnce<ImageQuantLibrary>();
}

}  // namespace vantrel::gif
