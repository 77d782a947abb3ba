#pragma once

// The composer writes to io's sinks; these names stay for the composer's headers.
#include "io/OutputSink.h"

namespace vantrel::gif {

using io::MemorySink;
using io::OutputSink;
using io::StdioSink;

}  // namespace vantrel::gif
