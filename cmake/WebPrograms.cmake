# The programs of the web build that run under Node: vantrel-cli (scripts/web/test-node.sh
# compares its GIFs with the native program's) and the artwork generator, which the build runs
# through the cross-compiling emulator. Both work on the machine's own files (NODERAWFS: paths
# as the shell gives them), end with main's status and their streams flushed (EXIT_RUNTIME),
# and take the memory a large picture needs.
set(VANTREL_WEB_NODE_LINK_OPTIONS
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)
foreach(_program vantrel-cli vantrel-artwork)
  target_link_options(${_program} PRIVATE ${VANTREL_WEB_NODE_LINK_OPTIONS})
endforeach()
# The generator runs once a build: linked without the optimiser's slow passes over the whole
# module (its code is compiled optimised all the same), which take a dozen seconds.
target_link_options(vantrel-artwork PRIVATE -O1)
