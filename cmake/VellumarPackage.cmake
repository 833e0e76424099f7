# The Debian package: everything `cmake --install` lays out, under /usr.
# scripts/package runs CPack on a build folder made with this file.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumar)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Whoever builds a package for others names themselves here.
set(VELLUMAR_PACKAGE_MAINTAINER "Vellumar developers <vellumar@localhost>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${VELLUMAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Amateur-radio station log with spotrelay, packetwatch and contestwatch")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vellumar keeps a station's contacts in a single-file SQLite log, resolves calls to DXCC entities, "
  "collects DX spots, controls radios and rotators and exchanges the log with online logbooks. "
  "spotrelay hands a cluster node's and web services' spots to it; packetwatch and contestwatch "
  "show its UDP broadcasts.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The installed rules write the installed program's path into the desktop
# entries at install time: CPack must install under the package's own prefix
# (through DESTDIR), not under its staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The runtime halves of scripts/packages.txt: each -dev package's library, and
# the data, plug-ins and sounds the programs read while they run. The tools
# the programs start when the operator asks for them are recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6dbus6, libqt6xml6, libqt6concurrent6, \
libqt6printsupport6, qt6-qpa-plugins, libqt6opengl6, libqt6openglwidgets6, libqt6serialport6, libqt6websockets6, \
libqt6svg6, libqt6multimedia6, libqt6texttospeech6, qt6-speech-flite-plugin, libqt6positioning6, \
libqt6positioning6-plugins, libqt6webenginecore6, libqt6webenginewidgets6, libqt6keychain1, \
libavahi-compat-libdnssd1, libsqlite3-0, zlib1g, libssl3, libicu72, libudev1, \
hamradio-files, cqrlog-data, sound-theme-freedesktop")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib-utils, trustedqsl, espeak-ng, gnome-keyring")

include(CPack)
