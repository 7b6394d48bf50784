# Included by cmake/cpack_staging.cmake when cpack makes the Windows .zip:
# rewrites the text files it is about to pack for the way Windows opens them.
# Notepad before Windows 10 version 1809 shows a file with LF line ends as
# one long line, and before version 1903 reads UTF-8 without a byte-order
# mark in the ANSI code page (932 in Japan), which breaks the Japanese. So
# in the .zip every text file has CRLF line ends, and the READMEs and the
# user guides, which all hold Japanese (the English ones quote the
# program's messages), start with a UTF-8 byte-order mark.
#
# A Windows user reads first how to use brimfold.exe, not how to build it
# on Debian: each README's section on that, wherever it stands in the one
# source, moves up to follow the README's opening paragraphs (the text
# before its first "## " heading).

# Each README and the heading of its section for Windows users.
set(_brimfold_zip_readmes README.md README.ja.md)
set(_brimfold_zip_headings "## Using brimfold.exe on Windows" "## Windows で brimfold.exe を使う")
# The user guides, as they are but for the line ends and the mark.
set(_brimfold_zip_guides doc/guide.md doc/ja/guide.md)
set(_brimfold_zip_plain LICENSE)

string(ASCII 239 187 191 _brimfold_bom)

# The file in the staging folder; cpack puts the files under a folder named
# after the package.
function(_brimfold_staged name out)
  file(GLOB_RECURSE _found "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(FILTER _found INCLUDE REGEX "/${name}$")
  list(LENGTH _found _count)
  if(NOT _count EQUAL 1)
    message(FATAL_ERROR "zip_texts: expected one ${name} to pack, found: ${_found}")
  endif()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# TEXT with CRLF line ends, whatever it had.
function(_brimfold_crlf text out)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The anchor GitHub gives HEADING (the text after the "#" marks): lower
# case, markup and punctuation dropped, each space a hyphen; Japanese stays.
function(_brimfold_anchor heading out)
  string(TOLOWER "${heading}" _anchor)
  string(REGEX REPLACE "[][!-,./:-@^`{-~]" "" _anchor "${_anchor}")
  foreach(_mark 、 。 ・ ， ． ： ； ！ ？ （ ） 「 」 『 』 【 】 〈 〉 《 》 ～)
    string(REPLACE "${_mark}" "" _anchor "${_anchor}")
  endforeach()
  string(REPLACE " " "-" _anchor "${_anchor}")
  set(${out} "${_anchor}" PARENT_SCOPE)
endfunction()

# TEXT, where each link into a heading of SECTION whose words say it lies
# below says above instead.
set(_brimfold_below below Below 下記 後述)
set(_brimfold_above above Above 上記 前述)
function(_brimfold_point_up section text out)
  string(REGEX MATCHALL "(^|\n)#+ [^\n]*" _headings "${section}")
  foreach(_heading IN LISTS _headings)
    string(REGEX REPLACE "^\n?#+ " "" _heading "${_heading}")
    _brimfold_anchor("${_heading}" _anchor)
    foreach(_down _up IN ZIP_LISTS _brimfold_below _brimfold_above)
      string(REGEX REPLACE "\\[([^]]*)${_down}([^]]*)\\]\\(#${_anchor}\\)" "[\\1${_up}\\2](#${_anchor})"
             text "${text}")
    endforeach()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(_name _heading IN ZIP_LISTS _brimfold_zip_readmes _brimfold_zip_headings)
  _brimfold_staged(${_name} _file)
  file(READ "${_file}" _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  # The section runs from its heading to the next "## " heading or the end.
  # A "## " inside a code block would count too: the READMEs have none.
  string(FIND "${_text}" "\n${_heading}\n" _start)
  if(_start EQUAL -1)
    message(FATAL_ERROR "zip_texts: ${_name} has no line \"${_heading}\"")
  endif()
  math(EXPR _start "${_start} + 1")
  string(SUBSTRING "${_text}" ${_start} -1 _section)
  string(LENGTH "${_heading}\n" _headingLength)
  string(SUBSTRING "${_section}" ${_headingLength} -1 _body)
  string(FIND "${_body}" "\n## " _end)
  if(_end EQUAL -1)
    # The last section: when it moves up, it takes the blank line that ends
    # the text before it, which then ends the README.
    set(_section "${_section}\n")
    set(_after "")
  else()
    math(EXPR _sectionLength "${_headingLength} + ${_end} + 1")
    string(SUBSTRING "${_section}" 0 ${_sectionLength} _section)
    math(EXPR _afterStart "${_start} + ${_sectionLength}")
    string(SUBSTRING "${_text}" ${_afterStart} -1 _after)
  endif()
  string(SUBSTRING "${_text}" 0 ${_start} _before)
  string(FIND "${_before}" "\n## " _first)
  # With no "## " heading before it, the section comes first already.
  if(NOT _first EQUAL -1)
    math(EXPR _first "${_first} + 1")
    string(SUBSTRING "${_before}" 0 ${_first} _opening)
    string(SUBSTRING "${_before}" ${_first} -1 _rest)
    if(_end EQUAL -1)
      string(REGEX REPLACE "\n$" "" _rest "${_rest}")
    endif()
    # What came before the section now comes after it: a link from there
    # into the section that says it lies below now says above.
    _brimfold_point_up("${_section}" "${_rest}${_after}" _later)
    set(_text "${_opening}${_section}${_later}")
  endif()
  _brimfold_crlf("${_text}" _text)
  file(WRITE "${_file}" "${_brimfold_bom}${_text}")
endforeach()

foreach(_name IN LISTS _brimfold_zip_guides)
  _brimfold_staged(${_name} _file)
  file(READ "${_file}" _text)
  _brimfold_crlf("${_text}" _text)
  file(WRITE "${_file}" "${_brimfold_bom}${_text}")
endforeach()

foreach(_name IN LISTS _brimfold_zip_plain)
  _brimfold_staged(${_name} _file)
  file(READ "${_file}" _text)
  _brimfold_crlf("${_text}" _text)
  file(WRITE "${_file}" "${_text}")
endforeach()
