#pragma once

#include "cli/Subcommand.h"

namespace vantrel::cli {

// `vantrel-cli assemble [options] FRAME... -o OUTPUT.gif`: the picture files FRAME... in
// order become the frames of one animated GIF, driven through one GifMaker just as the
// save command's assembly drives it. A frame that cannot be added is reported and left
// out. Status 0 when every frame was added and the file written, 1 otherwise, 2 for a
// usage error.
extern const Subcommand kAssembleCommand;

}  // namespace vantrel::cli
