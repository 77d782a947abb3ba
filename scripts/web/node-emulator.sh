#!/bin/sh
# Runs a program built for the web (its .js file and arguments) under Node, as CMake's
# cross-compiling emulator: the libraries' configure checks and the build's own tools (the
# artwork generator). Not emcmake's emulator, whose --experimental-wasm-threads makes Node
# exit with status 9. Node 18 and later fetch the module's .wasm with their fetch(), which
# takes no file path: without it the module reads the file.
exec node --no-experimental-fetch "$@"
