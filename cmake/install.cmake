# Installing and packaging: `cmake --install` lays out the program as a Linux desktop
# expects, and `cpack -G DEB` (make package) builds a Debian package of the same files.
include(GNUInstallDirs)

# The date of the version in project(), for the AppStream release entry.
set(VELLUMKITE_RELEASE_DATE "2026-12-15")
configure_file(packaging/linux/com.vellumkite.app.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/com.vellumkite.app.metainfo.xml @ONLY)

install(TARGETS vellumkite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The inference program sits in libexec, where the host looks after its own folder, with
# the libraries it loads from its own folder (its CPU backends among them).
if(VELLUMKITE_LLAMA)
  install(PROGRAMS ${VELLUMKITE_LLAMA_PROGRAM} ${VELLUMKITE_LLAMA_LIBRARIES}
          DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vellumkite)
endif()
install(FILES packaging/linux/com.vellumkite.app.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/generated/com.vellumkite.app.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES icons/128x128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME com.vellumkite.app.png)
install(FILES icons/128x128@2x.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME com.vellumkite.app.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumkite)
set(CPACK_PACKAGE_VENDOR "The Vellumkite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Copy text from anything on your screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Press a shortcut, drag over anything on the screen, and the recognised, structured text is on the clipboard. Everything runs on this computer; nothing leaves the device.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vellumkite developers <developers@vellumkite.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The runtime libraries come from what the programs link (dpkg-shlibdeps); the recogniser's
# English data is read at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng")
include(CPack)
