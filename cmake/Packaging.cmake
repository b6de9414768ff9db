# `make package`: a Debian package of the three programs with their desktop files. The
# libraries the programs link come from dpkg-shlibdeps; what they load at run time without
# linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoss)
set(CPACK_PACKAGE_VENDOR quillmoss)
set(CPACK_PACKAGE_CONTACT "quillmoss <author@quillmoss.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web novel collector: turns serialised web pages into clean local text")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "quillmoss loads the chapters of a web novel or article in an embedded browser, cuts out the\n"
    "text between chosen markers, tidies the paragraphs and saves one text file per chapter or one\n"
    "per book. With tendril, a main-text extractor, and olvane, the updater. The user interface is\n"
    "in Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillmoss.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenCC's conversion tables and the icon theme our icons go into. (The browser engine's
# helper process, libqt6webenginecore6-bin, comes with the engine's shlibs.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopencc-data, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, adwaita-icon-theme | breeze-icon-theme")
include(CPack)
