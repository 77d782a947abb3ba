# Run with -DINPUT= -DOUTPUT= -DSYMBOL=; writes a C++ file holding INPUT as bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the initialiser into lines of 32 bytes so compilers and editors stay happy.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.\n"
"#include <cstddef>\n#include <cstdint>\n\n"
"namespace vantrel::embedded {\n"
"extern const std::uint8_t ${SYMBOL}[];\n"
"extern const std::size_t ${SYMBOL}_size;\n"
"alignas(16) const std::uint8_t ${SYMBOL}[] = {\n${bytes}\n0};\n"
"const std::size_t ${SYMBOL}_size = ${size};\n"
"}  // namespace vantrel::embedded\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
