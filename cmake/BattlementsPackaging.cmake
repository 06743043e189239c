# The version header, the installed layout and the Debian package.
include(GNUInstallDirs)

# One version for the whole build: the project's. The game and the server print it with --version.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/battlements/version.h CONTENT [[
#pragma once
// Made by the build from the project's version.
namespace battlements {
inline constexpr const char* kVersion = "@PROJECT_VERSION@";
}
]] @ONLY)
add_library(bm_version INTERFACE)
target_include_directories(bm_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(battlements PRIVATE bm_version)
target_link_libraries(battlements-server PRIVATE bm_version)

# bin/battlements and bin/battlements-server find the assets at this path relative to themselves.
set(BM_INSTALL_ASSETS_DIR ${CMAKE_INSTALL_DATADIR}/battlements)
file(RELATIVE_PATH bm_assets_from_bin /${CMAKE_INSTALL_BINDIR} /${BM_INSTALL_ASSETS_DIR})
target_compile_definitions(app_core PRIVATE BM_INSTALLED_ASSETS="${bm_assets_from_bin}")
target_compile_definitions(battlements-server PRIVATE BM_INSTALLED_ASSETS="${bm_assets_from_bin}")

install(TARGETS battlements RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The source assets and the ones the build makes (sounds, sprites) share one folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${BM_INSTALL_ASSETS_DIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/ DESTINATION ${BM_INSTALL_ASSETS_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/app/battlements.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/assets/sprites/castle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/96x96/apps RENAME battlements.png)

set(CPACK_PACKAGE_NAME battlements)
set(CPACK_PACKAGE_VENDOR "The Battlements developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D real-time strategy: your castle against the enemy's")
set(CPACK_PACKAGE_CONTACT "Battlements developers <battlements@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries the programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries by their Debian package names; GL is either desktop GL or GLES.
if(BM_GLES)
  set(bm_gl_package libgles2)
else()
  set(bm_gl_package libopengl0)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, libegl1, ${bm_gl_package}, librecast1, libenet7, libsqlite3-0, libstb0")
# The server's settings under /etc are the operator's: an upgrade keeps their edits.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/battlements/battlements-server.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
include(CPack)
