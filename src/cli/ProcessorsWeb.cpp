#include "cli/Batch.h"

namespace vantrel::cli {

// The web build's module is not built for threads: it runs on one processor.
unsigned availableProcessors() {
    return 1;
}

}  // namespace vantrel::cli
