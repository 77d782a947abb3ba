#pragma once

#include "cli/Subcommand.h"

namespace vantrel::cli {

// `vantrel-cli make [options] AVATAR -o OUTPUT.gif`: the window's save command without the
// window. The thirty frames are drawn from the artwork in the program folder's img/ with
// the same script and the same canvas, and assembled with the same composer calls, so the
// file is byte for byte the one the window writes for that picture. Only the output is
// written, unless --frames-dir asks for the frame files too.
//
// Status 0 when everything was drawn and written; 1 when the avatar does not decode (no
// output then), a piece of artwork could not be read (the output is written without it,
// as the window would) or a file could not be written; 2 for a usage error.
extern const Subcommand kMakeCommand;

}  // namespace vantrel::cli
