# Installation and packages:
#   cmake --install <build> --prefix <dir>   bin/brimfold, share/man/man1/brimfold.1.gz,
#                                            share/man/ja/man1/brimfold.1.gz,
#                                            share/doc/brimfold/{README.md,README.ja.md,
#                                            doc/guide.md,doc/ja/guide.md,
#                                            copyright,changelog.Debian.gz},
#                                            share/lintian/overrides/brimfold
#   cpack (in <build>)                       Linux: .deb and .tar.gz; Windows: .zip
# On Windows the program, its README and LICENSE sit side by side, as users
# there expect from an unpacked .zip. On Linux the licence is in the Debian
# copyright file, which Debian wants in place of a LICENSE beside the README.
# The user guides keep their folders beside the READMEs everywhere, so that
# the links between them hold.
if(WIN32)
  set(BRIMFOLD_INSTALL_BINDIR .)
  set(BRIMFOLD_INSTALL_DOCDIR .)
  install(FILES LICENSE DESTINATION ${BRIMFOLD_INSTALL_DOCDIR})
else()
  include(GNUInstallDirs)
  set(BRIMFOLD_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(BRIMFOLD_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brimfold)
  # The manual page and the changelog go in compressed as Debian wants them:
  # gzip -9, without the time stamp, so that builds compare equal.
  find_program(BRIMFOLD_GZIP gzip REQUIRED)
  set(_brimfold_gzipped)
  foreach(_pair "doc/brimfold.1;brimfold.1.gz" "doc/ja/brimfold.1;brimfold.ja.1.gz"
                "packaging/changelog;changelog.Debian.gz")
    list(GET _pair 0 _from)
    list(GET _pair 1 _to)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${_to}
      COMMAND ${BRIMFOLD_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${_from} > ${PROJECT_BINARY_DIR}/${_to}
      DEPENDS ${PROJECT_SOURCE_DIR}/${_from} VERBATIM)
    list(APPEND _brimfold_gzipped ${PROJECT_BINARY_DIR}/${_to})
  endforeach()
  add_custom_target(brimfold_gzipped_docs ALL DEPENDS ${_brimfold_gzipped})
  # Builds of the program alone (./run, the package check) make them too.
  add_dependencies(brimfold brimfold_gzipped_docs)
  install(FILES ${PROJECT_BINARY_DIR}/brimfold.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/brimfold.ja.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
          RENAME brimfold.1.gz)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${BRIMFOLD_INSTALL_DOCDIR})
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME brimfold)
endif()
install(TARGETS brimfold RUNTIME DESTINATION ${BRIMFOLD_INSTALL_BINDIR} COMPONENT program)
# On Linux the same program linked statically, for the .tar.gz: it starts on
# any Linux of its CPU, whatever C library the system has (or none). The .deb
# keeps the dynamic program, as Debian wants. It is <build>/static/brimfold;
# `cmake --install` leaves it out.
if(NOT WIN32 AND NOT BRIMFOLD_SANITIZE)
  # Its own copy of the platform, whose POSIX unit reads the password file
  # itself (see homeDir); the linker then takes none from the library.
  add_executable(brimfold_static src/main.cpp src/platform.cpp src/posix/platform_posix.cpp)
  target_compile_definitions(brimfold_static PRIVATE BRIMFOLD_STATIC_LIBC)
  target_link_libraries(brimfold_static PRIVATE brimfold_core brimfold_posix)
  target_link_options(brimfold_static PRIVATE -static)
  set_target_properties(brimfold_static PROPERTIES OUTPUT_NAME brimfold
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/static)
  install(TARGETS brimfold_static RUNTIME DESTINATION ${BRIMFOLD_INSTALL_BINDIR}
          COMPONENT static EXCLUDE_FROM_ALL)
  set(CPACK_BRIMFOLD_STATIC ON)
endif()
# The READMEs and the guides as the package ships them: a link to a file it
# does not hold (HACKING.md, doc/performance.md) keeps its text and loses the
# link, and on Linux one to LICENSE leads to the copyright file
# (cmake/shipped_docs.cmake).
set(_brimfold_docs README.md README.ja.md doc/guide.md doc/ja/guide.md)
if(WIN32)
  set(_brimfold_beside_docs LICENSE=LICENSE)
else()
  set(_brimfold_beside_docs LICENSE=copyright)
endif()
set(_brimfold_shipped_docs)
foreach(_doc IN LISTS _brimfold_docs)
  list(APPEND _brimfold_shipped_docs ${PROJECT_BINARY_DIR}/shipped/${_doc})
endforeach()
list(TRANSFORM _brimfold_docs PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE _brimfold_doc_sources)
list(JOIN _brimfold_docs , _brimfold_docs_arg)
list(JOIN _brimfold_beside_docs , _brimfold_beside_arg)
add_custom_command(OUTPUT ${_brimfold_shipped_docs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/shipped
          -DDOCS=${_brimfold_docs_arg} -DSHIPPED=${_brimfold_beside_arg}
          -P ${PROJECT_SOURCE_DIR}/cmake/shipped_docs.cmake
  DEPENDS ${_brimfold_doc_sources} ${PROJECT_SOURCE_DIR}/cmake/shipped_docs.cmake VERBATIM)
add_custom_target(brimfold_shipped_docs ALL DEPENDS ${_brimfold_shipped_docs})
add_dependencies(brimfold brimfold_shipped_docs)
install(FILES ${PROJECT_BINARY_DIR}/shipped/README.md ${PROJECT_BINARY_DIR}/shipped/README.ja.md
        DESTINATION ${BRIMFOLD_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/shipped/doc/guide.md DESTINATION ${BRIMFOLD_INSTALL_DOCDIR}/doc)
install(FILES ${PROJECT_BINARY_DIR}/shipped/doc/ja/guide.md DESTINATION ${BRIMFOLD_INSTALL_DOCDIR}/doc/ja)

set(CPACK_PACKAGE_NAME brimfold)
set(CPACK_PACKAGE_VENDOR "brimfold developers")
set(CPACK_PACKAGE_CONTACT "brimfold developers <brimfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fills a directory with files of an exact size full of pseudo-random bytes")
set(CPACK_PACKAGE_DESCRIPTION
    "brimfold writes a chosen number of files, each exactly a chosen number of
bytes long and full of incompressible pseudo-random data, handed to the
system as fast as it takes them (it does not flush them to the disk): test
data for storage, backups, uploads, compression and deduplication. It runs
once from options or shows an interactive menu
(messages in Japanese), and keeps a log of its last run in ~/.logs.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
# Packages that build the same twice: cmake/cpack_project.cmake takes the
# time stamps from the last commit (the .tar.gz's program is chosen there
# too), cmake/cpack_staging.cmake sets the modes of the files to pack,
# cmake/cpack_repack.cmake packs each archive again in a fixed order.
set(CPACK_BRIMFOLD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_BRIMFOLD_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_repack.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The Debian revision, as in packaging/changelog.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The Depends field from the libraries the program really links; without
  # dpkg-shlibdeps (package dpkg-dev) the two it links on Debian.
  find_program(BRIMFOLD_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    # dpkg-shlibdeps knows only this machine's libraries, not the arm64 ones
    # the cross compiler links. The program needs the same library versions
    # on both (scripts/check_packages.sh compares them), so this is what
    # dpkg-shlibdeps gives the amd64 .deb.
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5)")
  elseif(BRIMFOLD_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
  endif()
endif()
include(CPack)
