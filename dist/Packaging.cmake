# The Debian package: `cpack -G DEB` in the build folder writes trackdeck_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trackdeck)
set(CPACK_PACKAGE_VENDOR "The Trackdeck developers")
set(CPACK_PACKAGE_CONTACT "The Trackdeck developers <maintainers@trackdeck.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manage the tracks and playlists on a portable MP3 player")
# One string: a list would lose the semicolons.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Trackdeck manages the music and the playlists on the USB drive of a portable MP3\n"
  "player whose firmware reads a fixed layout: numbered tracks, a track index, a label\n"
  "file with a pre-rendered bitmap of each title, playlists and a root list. Drop MP3\n"
  "files or M3U lists on its window and it writes them to the player with their labels;\n"
  "it reorders and deletes tracks and creates, renames and fills playlists, writing\n"
  "safely to a drive that may be pulled at any moment.\n"
  "\n"
  "trackdeck-cli runs the same operations from scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package carries the programs, not their debugging data.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://trackdeck.org)
# The libraries' packages come from dpkg-shlibdeps; the rest is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default label face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
# Safe eject powers the player off through it; Qt's translations give the standard dialogs the
# window's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
