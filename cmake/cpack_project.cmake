# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every time stamp in the packages is the time of the last commit, so that
# two builds of one commit give the same bytes; outside a git checkout, the
# date of the newest entry in packaging/changelog. An exported
# SOURCE_DATE_EPOCH wins. cpack's generators and cmake/cpack_repack.cmake
# read it from the environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_BRIMFOLD_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE _brimfold_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _brimfold_git ERROR_QUIET)
  if(NOT _brimfold_git EQUAL 0 OR NOT _brimfold_epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_BRIMFOLD_SOURCE_DIR}/packaging/changelog" _brimfold_trailer
         REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" _brimfold_date "${_brimfold_trailer}")
    execute_process(COMMAND date -d "${_brimfold_date}" +%s
                    OUTPUT_VARIABLE _brimfold_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${_brimfold_epoch}")
endif()

# The .tar.gz holds the static program in place of the dynamic one the .deb
# holds: the files every package has (component Unspecified) and the static
# program.
if(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_BRIMFOLD_STATIC)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_BRIMFOLD_BINARY_DIR};brimfold;Unspecified;/"
      "${CPACK_BRIMFOLD_BINARY_DIR};brimfold;static;/")
endif()
