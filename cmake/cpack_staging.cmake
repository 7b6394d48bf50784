# Run by cpack once it has installed the files it packs (CPACK_PRE_BUILD_SCRIPTS):
# the folders it made itself carry the builder's umask, so every mode is set
# here to what a package wants, the same for every builder.
execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${CPACK_TEMPORARY_DIRECTORY}"
                COMMAND_ERROR_IS_FATAL ANY)
# The .zip's text files as Windows opens them.
if(CPACK_GENERATOR STREQUAL "ZIP")
  include("${CPACK_BRIMFOLD_SOURCE_DIR}/cmake/zip_texts.cmake")
endif()
