# Makes the Markdown files a package ships from the ones here, so that every
# link in them leads somewhere inside the package (cmake/packaging.cmake runs
# it at build time):
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT_DIR=<dir> -DDOCS=<a>,<b>,...
#         [-DSHIPPED=<here>=<in the package>,...] -P cmake/shipped_docs.cmake
# DOCS are the Markdown files, named from the checkout; each is shipped at
# the same place relative to the others, and written to OUTPUT_DIR there.
# SHIPPED names the other files the package holds beside them, each with
# the name it has in the package (on Linux the licence is in the Debian
# copyright file).
#
# A relative link to one of these keeps its target, or takes the new name.
# A link to a file of the checkout that the package does not hold (the
# maintainers' notes, the speed figures) keeps its text and loses the link:
# a user of the package has nothing to open there. Any other link stays as
# it is, for the package check to name. Links in code blocks and code spans
# are text and stay untouched.
cmake_minimum_required(VERSION 3.20)
foreach(_var SOURCE_DIR OUTPUT_DIR DOCS)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "shipped_docs: ${_var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" _docs "${DOCS}")
string(REPLACE "," ";" _shipped "${SHIPPED}")
set(_inPackage ${_docs})
foreach(_pair IN LISTS _shipped)
  string(REGEX REPLACE "=.*" "" _here "${_pair}")
  string(REGEX REPLACE ".*=" "" _there "${_pair}")
  set(_renamed_${_here} "${_there}")
  list(APPEND _inPackage "${_here}")
endforeach()

# The target a link to TARGET in DOC takes in the package; empty when the
# package has nothing there and the link goes.
function(_brimfold_shipped_target doc target out)
  set(${out} "${target}" PARENT_SCOPE)
  # Links elsewhere (a scheme), into the same file, or absolute stay.
  if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target MATCHES "^[#/]" OR target STREQUAL "")
    return()
  endif()
  string(REGEX MATCH "^[^#]*" _path "${target}")
  string(LENGTH "${_path}" _length)
  string(SUBSTRING "${target}" ${_length} -1 _anchor)
  cmake_path(GET doc PARENT_PATH _docDir)
  if(_docDir STREQUAL "")
    set(_named "${_path}")
  else()
    set(_named "${_docDir}/${_path}")
  endif()
  cmake_path(SET _named NORMALIZE "${_named}")
  if(_named IN_LIST _inPackage)
    if(DEFINED _renamed_${_named})
      set(_new "${_renamed_${_named}}")
      cmake_path(RELATIVE_PATH _new BASE_DIRECTORY "${_docDir}" OUTPUT_VARIABLE _new)
      set(${out} "${_new}${_anchor}" PARENT_SCOPE)
    endif()
  elseif(EXISTS "${SOURCE_DIR}/${_named}")
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# LINE with its links made to fit the package.
function(_brimfold_shipped_line doc line out)
  set(_done "")
  set(_rest "${line}")
  while(TRUE)
    string(REGEX MATCH "\\[([^]]*)\\]\\(([^) ]*)( +\"[^\"]*\")?\\)" _link "${_rest}")
    if(_link STREQUAL "")
      break()
    endif()
    set(_text "${CMAKE_MATCH_1}")
    set(_target "${CMAKE_MATCH_2}")
    set(_title "${CMAKE_MATCH_3}")
    string(FIND "${_rest}" "${_link}" _at)
    string(SUBSTRING "${_rest}" 0 ${_at} _before)
    string(LENGTH "${_link}" _linkLength)
    math(EXPR _after "${_at} + ${_linkLength}")
    string(SUBSTRING "${_rest}" ${_after} -1 _rest)
    # Inside a code span when an odd number of backticks comes before it.
    string(APPEND _done "${_before}")
    string(REGEX REPLACE "[^`]" "" _ticks "${_done}")
    string(LENGTH "${_ticks}" _ticks)
    math(EXPR _odd "${_ticks} % 2")
    if(_odd)
      string(APPEND _done "${_link}")
      continue()
    endif()
    _brimfold_shipped_target("${doc}" "${_target}" _new)
    if(_new STREQUAL "")
      string(APPEND _done "${_text}")
    else()
      string(APPEND _done "[${_text}](${_new}${_title})")
    endif()
  endwhile()
  set(${out} "${_done}${_rest}" PARENT_SCOPE)
endfunction()

foreach(_doc IN LISTS _docs)
  file(READ "${SOURCE_DIR}/${_doc}" _text)
  set(_result "")
  set(_fence "")
  while(NOT _text STREQUAL "")
    string(FIND "${_text}" "\n" _end)
    if(_end EQUAL -1)
      set(_line "${_text}")
      set(_text "")
      set(_newline "")
    else()
      string(SUBSTRING "${_text}" 0 ${_end} _line)
      math(EXPR _end "${_end} + 1")
      string(SUBSTRING "${_text}" ${_end} -1 _text)
      set(_newline "\n")
    endif()
    if(_line MATCHES "^ ? ? ?(```+|~~~+)")
      # A fence opens a code block, and a fence of the same kind closes it.
      string(SUBSTRING "${CMAKE_MATCH_1}" 0 3 _kind)
      if(_fence STREQUAL "")
        set(_fence "${_kind}")
      elseif(_fence STREQUAL _kind)
        set(_fence "")
      endif()
    elseif(_fence STREQUAL "" AND _line MATCHES "\\]\\(")
      _brimfold_shipped_line("${_doc}" "${_line}" _line)
    endif()
    string(APPEND _result "${_line}${_newline}")
  endwhile()
  file(WRITE "${OUTPUT_DIR}/${_doc}" "${_result}")
endforeach()
