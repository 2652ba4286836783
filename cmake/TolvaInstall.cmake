# What `cmake --install` lays out, and the packages CPack makes of it.
#
# Linux: the programs in bin/, the libraries in lib/ (GNUInstallDirs), the
# headers in include/, the manual page and the completion scripts of tolvactl
# under share/. The programs find the libraries by a run path relative to
# themselves ($ORIGIN/../lib, and $ORIGIN for libraries copied beside them),
# the libraries each other by $ORIGIN, so an installed tree works wherever it
# is moved. Windows: tolvactl and tolva-sim with the DLLs beside them in
# bin/, as Windows finds them, and the headers; a zip of that.
include(GNUInstallDirs)

set(tolva_programs tolvactl tolva-sim)
if(NOT WIN32)
  list(APPEND tolva_programs tolva-relay)
  if(TARGET tolvad)
    list(APPEND tolva_programs tolvad)
  endif()
  file(RELATIVE_PATH tolva_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(${tolva_programs} PROPERTIES
    INSTALL_RPATH "$ORIGIN/${tolva_lib_from_bin};$ORIGIN")
  set_target_properties(tolva64 tvlink64 glyphlib64 PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS ${tolva_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolva64 tvlink64 glyphlib64
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/include/tolva.h
  ${PROJECT_SOURCE_DIR}/include/tolva_com.h
  ${PROJECT_SOURCE_DIR}/include/tolva_errors.h
  ${PROJECT_SOURCE_DIR}/tvlink/include/tvlink.h
  ${PROJECT_SOURCE_DIR}/glyphlib/include/glyphlib.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET tolvad)
  # The service's unit and a sample of its configuration (docs/tolvad.md).
  set(TOLVAD_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/tolvad)
  set(TOLVAD_DOC ${CMAKE_INSTALL_FULL_DOCDIR}/tolvad.md)
  configure_file(${PROJECT_SOURCE_DIR}/tools/tolvad/tolvad.service.in
                 ${PROJECT_BINARY_DIR}/tolvad.service @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tolvad.service DESTINATION lib/systemd/system)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/tolvad/tolvad.toml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/tolva)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tolvad.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(NOT WIN32)
  # Written by tolvactl itself from its command definitions (tools/tolvactl).
  install(FILES ${PROJECT_BINARY_DIR}/share/man/man1/tolvactl.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/share/bash-completion/completions/tolvactl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${PROJECT_BINARY_DIR}/share/zsh/site-functions/_tolvactl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${PROJECT_BINARY_DIR}/share/fish/vendor_completions.d/tolvactl.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

set(CPACK_PACKAGE_NAME tolva)
set(CPACK_PACKAGE_VENDOR "Tolva")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Library and tools for time-attendance and door-access terminals")
set(CPACK_PACKAGE_CONTACT "Tolva developers <tolva@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Without the debug information the build keeps for its own backtraces.
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The system libraries the programs and libraries need, as dpkg-shlibdeps
  # finds them; our own are in the package, and found in the build.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()
include(CPack)
