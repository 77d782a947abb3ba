# vantrel-cli make against an ImageMagick peer (make.sh, make-peer.sh), and the window's
# save timed on the offscreen platform (make/WindowSave.cpp).
if(VANTREL_BUILD_GUI)
  add_executable(vantrel-bench-window-save make/WindowSave.cpp)
  target_link_libraries(vantrel-bench-window-save PRIVATE vantrel_app)
  target_compile_definitions(vantrel-bench-window-save PRIVATE VANTREL_OUT_DIR="${VANTREL_OUT_DIR}")
  add_dependencies(vantrel-bench-window-save vantrel_artwork)
endif()
