# Installation and packages:
#   cmake --install <build> --prefix <dir>   bin/brimfold, share/doc/brimfold/README.md
#   cpack (in <build>)                       Linux: .deb and .tar.gz; Windows: .zip
# On Windows the program and its README sit side by side, as users there
# expect from an unpacked .zip.
if(WIN32)
  set(BRIMFOLD_INSTALL_BINDIR .)
  set(BRIMFOLD_INSTALL_DOCDIR .)
else()
  include(GNUInstallDirs)
  set(BRIMFOLD_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(BRIMFOLD_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brimfold)
endif()
install(TARGETS brimfold RUNTIME DESTINATION ${BRIMFOLD_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${BRIMFOLD_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME brimfold)
set(CPACK_PACKAGE_VENDOR "brimfold developers")
set(CPACK_PACKAGE_CONTACT "brimfold developers <brimfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fills a directory with files of an exact size full of pseudo-random bytes")
set(CPACK_PACKAGE_DESCRIPTION
    "brimfold writes a chosen number of files, each exactly a chosen number of
bytes long and full of incompressible pseudo-random data, as fast as the disk
takes them: test data for storage, backups, uploads, compression and
deduplication. It runs once from options or shows an interactive menu
(messages in Japanese), and keeps a log of its last run in ~/.logs.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The Depends field from the libraries the program really links; without
  # dpkg-shlibdeps (package dpkg-dev) the two it links on Debian.
  find_program(BRIMFOLD_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(BRIMFOLD_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
  endif()
endif()
include(CPack)
