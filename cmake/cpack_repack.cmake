# Run by cpack after it made a .tar.gz or a .zip (CPACK_POST_BUILD_SCRIPTS):
# packs the same files again in a form that depends on nothing but the files,
# so that two builds of one commit give the same bytes: names in sorted
# order, owner and group 0, modes without the builder's umask, every time
# stamp SOURCE_DATE_EPOCH (set by cmake/cpack_project.cmake), gzip without
# its own time stamp, zip without the extra fields that hold a user id. cpack
# alone takes the order in which the folder lists its files, and the zip's
# times in the local time zone. The .deb is made in a fixed form by cpack
# already.
set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT _epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cpack_repack: SOURCE_DATE_EPOCH is not set")
endif()
foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _package MATCHES "\\.(tar\\.gz|zip)$")
    continue()
  endif()
  set(_dir "${_package}.files")
  file(REMOVE_RECURSE "${_dir}")
  file(MAKE_DIRECTORY "${_dir}")
  if(_package MATCHES "\\.zip$")
    execute_process(COMMAND unzip -q "${_package}" -d "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
  else()
    execute_process(COMMAND tar -xzf "${_package}" -C "${_dir}" --no-same-owner
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND chmod -R u+rwX,go+rX,go-w . WORKING_DIRECTORY "${_dir}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find . -exec touch -h -d "@${_epoch}" {} +
                  WORKING_DIRECTORY "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB _top RELATIVE "${_dir}" "${_dir}/*")
  file(REMOVE "${_package}")
  if(_package MATCHES "\\.zip$")
    # zip stores local time: UTC here, for every builder alike.
    execute_process(COMMAND find ${_top} -print
                    COMMAND env LC_ALL=C sort
                    COMMAND env TZ=UTC0 zip -q -X -9 -@ "${_package}"
                    WORKING_DIRECTORY "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
  else()
    execute_process(COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
                            --mtime=@${_epoch} --format=gnu -cf - ${_top}
                    COMMAND gzip -9n
                    OUTPUT_FILE "${_package}"
                    WORKING_DIRECTORY "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${_dir}")
endforeach()
