# The README's table of the pictures Vantrel opens must be the one the decoders' format
# table gives (vantrel-media-types --readme-table): run with -DTOOL=... -DREADME=...
execute_process(COMMAND "${TOOL}" --readme-table OUTPUT_VARIABLE expected RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} --readme-table failed: ${status}")
endif()
file(READ "${README}" readme)
string(FIND "${readme}" "| format | file names | what is read |" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no table of the formats (\"| format | file names | what is read |\")")
endif()
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "\n\n" end)
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} table)
if(NOT table STREQUAL expected)
  message(FATAL_ERROR "README.md's table of the formats differs from the format table.\n"
                      "README.md has:\n${table}\nThe format table gives:\n${expected}")
endif()
