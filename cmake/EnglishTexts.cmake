# cmake -DTS=translations/vantrel_en.ts -DOUT=EnglishTable.cpp -P EnglishTexts.cmake
#
# Writes the English table of translations/vantrel_en.ts (Qt Linguist's file, which lrelease
# builds into the window) as C++, so that vantrel-cli, which has no Qt, reads the same English:
# a table of {source, translation} pairs for io::englishText (src/io/ErrorText.h). A message
# without a translation is left out, and its source text stands for itself.
cmake_minimum_required(VERSION 3.25)
file(READ "${TS}" _ts)

# The text between <TAG> and </TAG> in `text`, XML's five entities resolved.
function(_element text tag out)
  string(FIND "${text}" "<${tag}>" _start)
  string(FIND "${text}" "</${tag}>" _end)
  if(_start EQUAL -1 OR _end EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "<${tag}>" _open)
  math(EXPR _start "${_start} + ${_open}")
  math(EXPR _length "${_end} - ${_start}")
  string(SUBSTRING "${text}" ${_start} ${_length} _value)
  string(REPLACE "&lt;" "<" _value "${_value}")
  string(REPLACE "&gt;" ">" _value "${_value}")
  string(REPLACE "&quot;" "\"" _value "${_value}")
  string(REPLACE "&apos;" "'" _value "${_value}")
  string(REPLACE "&amp;" "&" _value "${_value}")
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()

# `text` as a C++ string literal (UTF-8 as it is).
function(_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(_rows "")
set(_count 0)
while(TRUE)
  string(FIND "${_ts}" "<message>" _start)
  if(_start EQUAL -1)
    break()
  endif()
  string(FIND "${_ts}" "</message>" _end)
  math(EXPR _length "${_end} - ${_start}")
  string(SUBSTRING "${_ts}" ${_start} ${_length} _message)
  math(EXPR _next "${_end} + 10")
  string(SUBSTRING "${_ts}" ${_next} -1 _ts)
  _element("${_message}" source _source)
  _element("${_message}" translation _translation)
  if(_translation STREQUAL "")
    continue()
  endif()
  _literal("${_source}" _source)
  _literal("${_translation}" _translation)
  string(APPEND _rows "    {${_source}, ${_translation}},\n")
  math(EXPR _count "${_count} + 1")
endwhile()

set(_content "// Generated from translations/vantrel_en.ts by cmake/EnglishTexts.cmake; do not edit.
#include <cstddef>
#include <string_view>
#include <utility>

namespace vantrel::io::generated {

extern const std::pair<std::string_view, std::string_view> kEnglishTexts[];
extern const std::size_t kEnglishTextCount;

const std::pair<std::string_view, std::string_view> kEnglishTexts[] = {
${_rows}};
const std::size_t kEnglishTextCount = ${_count};

}  // namespace vantrel::io::generated
")
# Written only when it changes, so that nothing is rebuilt for an unchanged table.
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
  if(_old STREQUAL _content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${_content}")
