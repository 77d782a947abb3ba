# vantrel_embed(OUTPUT_CPP SYMBOL INPUT_FILE)
# Turns a file into a C++ source that defines
#   extern const std::uint8_t SYMBOL[]; extern const std::size_t SYMBOL_size;
# in namespace vantrel::embedded. The file is read when the build runs, so an input
# produced by another target (the skin library, the artwork) is picked up.
set(VANTREL_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedScript.cmake")

function(vantrel_embed output_cpp symbol input_file)
  add_custom_command(
    OUTPUT "${output_cpp}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input_file} -DOUTPUT=${output_cpp} -DSYMBOL=${symbol}
            -P "${VANTREL_EMBED_SCRIPT}"
    DEPENDS "${input_file}" "${VANTREL_EMBED_SCRIPT}"
    COMMENT "Embedding ${symbol}"
    VERBATIM)
endfunction()
