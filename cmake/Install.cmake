# SPDX-License-Identifier: MIT
include(CMakePackageConfigHelpers)

set(VQR_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/vqr")
# The licence's SPDX identifier, for the package's and the .pc file's
# metadata; its text goes with the documentation.
set(VQR_LICENSE MIT)
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Runtime)

install(TARGETS vqr EXPORT vqrTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime
    NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)
install(FILES include/vqr/flat.h include/vqr/flat.hpp include/vqr/cdf.h
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/vqr" COMPONENT Development)

install(EXPORT vqrTargets
  NAMESPACE vqr::
  DESTINATION "${VQR_CMAKE_DIR}"
  COMPONENT Development)
configure_package_config_file(cmake/vqrConfig.cmake.in
  "${PROJECT_BINARY_DIR}/vqrConfig.cmake"
  INSTALL_DESTINATION "${VQR_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/vqrConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/vqrConfig.cmake"
    "${PROJECT_BINARY_DIR}/vqrConfigVersion.cmake"
  DESTINATION "${VQR_CMAKE_DIR}"
  COMPONENT Development)

# The .pc file finds the prefix from its own place, so the tree can be
# installed with `cmake --install --prefix` anywhere, or moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VQR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VQR_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(VQR_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(VQR_PC_PREFIX "\${pcfiledir}/${up}")
  set(VQR_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(VQR_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/vqr.pc.in "${PROJECT_BINARY_DIR}/vqr.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/vqr.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
  COMPONENT Development)

if(TARGET vqr-flat)
  install(TARGETS vqr-flat RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
endif()
