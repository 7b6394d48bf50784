# Run by cpack after it made its packages (CPACK_POST_BUILD_SCRIPTS): packs
# the same files again in a form that depends on nothing but the files, so
# that two builds of one commit give the same bytes: names in sorted order,
# owner and group 0, modes without the builder's umask, every time stamp
# SOURCE_DATE_EPOCH (set by cmake/cpack_project.cmake), gzip without its own
# time stamp, zip without the extra fields that hold a user id. cpack alone
# takes the order in which the folder lists its files, the zip's times in
# the local time zone, and the modes of the .deb's members from the umask;
# dpkg-deb builds a .deb in a fixed form.
set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT _epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cpack_repack: SOURCE_DATE_EPOCH is not set")
endif()
foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  set(_dir "${_package}.files")
  file(REMOVE_RECURSE "${_dir}")
  if(_package MATCHES "\\.deb$")
    find_program(_dpkg_deb dpkg-deb)
    if(NOT _dpkg_deb)
      message(STATUS "cpack_repack: no dpkg-deb (package dpkg); ${_package} keeps "
                     "the modes of this umask")
      continue()
    endif()
    execute_process(COMMAND ${_dpkg_deb} --raw-extract "${_package}" "${_dir}"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${_package}")
    execute_process(COMMAND ${_dpkg_deb} --root-owner-group -Zxz --build "${_dir}" "${_package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${_dir}")
    continue()
  elseif(NOT _package MATCHES "\\.(tar\\.gz|zip)$")
    continue()
  endif()
  file(MAKE_DIRECTORY "${_dir}")
  if(_package MATCHES "\\.zip$")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${_package}"
                    WORKING_DIRECTORY "${_dir}" COMMAND_ERROR_IS_FATAL ANY)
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
