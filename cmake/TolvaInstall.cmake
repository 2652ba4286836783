# What `cmake --install` lays out, and the packages CPack makes of it.
#
# Linux: the programs in bin/, the libraries in lib/ (GNUInstallDirs) under
# their versioned names, the headers in include/, a pkg-config file and a
# CMake package for hosts, the compressed manual page and the completion
# scripts of tolvactl under share/, the copyright file in share/doc/tolva. The
# programs find the libraries by a run path relative to themselves
# ($ORIGIN/../lib, and $ORIGIN for libraries copied beside them), the
# libraries each other by $ORIGIN, and the pkg-config file and the CMake
# package find the prefix from their own folder, so an installed tree works
# wherever it is moved. Windows: tolvactl and tolva-sim with the DLLs beside
# them in bin/, as Windows finds them, the import libraries, the headers and
# the CMake package; a zip of that.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# Debian keeps a package's documents in share/doc/<package>.
set(TOLVA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolva)
set(CPACK_PACKAGE_CONTACT "Tolva developers <tolva@localhost>")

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
install(TARGETS tolva64 tvlink64 glyphlib64 EXPORT TolvaTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(Tolva): the imported targets Tolva::tolva64, Tolva::tvlink64
# and Tolva::glyphlib64 (packaging/TolvaConfig.cmake.in).
set(tolva_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tolva)
install(EXPORT TolvaTargets NAMESPACE Tolva:: DESTINATION ${tolva_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/TolvaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/TolvaConfig.cmake INSTALL_DESTINATION ${tolva_cmake_dir})
# The exports keep their names and arguments within a major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/TolvaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/TolvaConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/TolvaConfigVersion.cmake
        DESTINATION ${tolva_cmake_dir})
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
  set(TOLVAD_DOC ${CMAKE_INSTALL_PREFIX}/${TOLVA_DOC_DIR}/tolvad.md)
  configure_file(${PROJECT_SOURCE_DIR}/tools/tolvad/tolvad.service.in
                 ${PROJECT_BINARY_DIR}/tolvad.service @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tolvad.service DESTINATION lib/systemd/system)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/tolvad/tolvad.toml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/tolva)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tolvad.md DESTINATION ${TOLVA_DOC_DIR})
endif()
if(NOT WIN32)
  # pkg-config --cflags --libs tolva: the terminal library.
  file(RELATIVE_PATH TOLVA_PREFIX_FROM_PC ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" TOLVA_PREFIX_FROM_PC "${TOLVA_PREFIX_FROM_PC}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/tolva.pc.in
                 ${PROJECT_BINARY_DIR}/packaging/tolva.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/tolva.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  # Written by tolvactl itself from its command definitions (tools/tolvactl),
  # and installed compressed without a name or time in the header, as Debian
  # has manual pages.
  set(man_page ${PROJECT_BINARY_DIR}/share/man/man1/tolvactl.1)
  add_custom_command(OUTPUT ${man_page}.gz
    COMMAND gzip -9n -c ${man_page} > ${man_page}.gz
    DEPENDS ${man_page} tolvactl_docs
    COMMENT "Compressing tolvactl.1")
  add_custom_target(tolvactl_man_page ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/share/bash-completion/completions/tolvactl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${PROJECT_BINARY_DIR}/share/zsh/site-functions/_tolvactl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${PROJECT_BINARY_DIR}/share/fish/vendor_completions.d/tolvactl.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

  # The copyright file, in Debian's machine-readable form, around the text of
  # LICENSE: each line indented by one space, an empty line as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n" ";" license_lines "${license}")
  set(TOLVA_LICENSE_PARAGRAPH)
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      set(line ".")
    endif()
    string(APPEND TOLVA_LICENSE_PARAGRAPH " ${line}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" TOLVA_LICENSE_PARAGRAPH "${TOLVA_LICENSE_PARAGRAPH}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${TOLVA_DOC_DIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

# Everything the rules above install, so that `cmake --install` works after
# building only this (scripts/tolvactl.sh does) rather than the whole tree.
add_custom_target(tolva_installable)
add_dependencies(tolva_installable ${tolva_programs} tolva64 tvlink64 glyphlib64)
if(NOT WIN32)
  add_dependencies(tolva_installable tolvactl_man_page)
endif()

set(CPACK_PACKAGE_NAME tolva)
set(CPACK_PACKAGE_VENDOR "Tolva")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Library and tools for time-attendance and door-access terminals")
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
