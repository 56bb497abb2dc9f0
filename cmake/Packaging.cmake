# The Debian package that scripts/package.sh makes with CPack: what
# `cmake --install` puts under /usr, nothing else.  The shared libraries the
# programs link come from dpkg-shlibdeps (ISA-L's libisal2 among them, when
# the build found it for the .xlsx reader); what they only load or look up at
# run time is named by hand: the Chinese font the windows and the chart
# fall back to, and Qt's Chinese translations.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Corvan 项目组 <corvan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fit a polynomial or a power law to measured (x, y) pairs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvan reads a column of measured (x, y) pairs from a text file or a
workbook, fits a polynomial of degree 1 to 9 or a power law y = A*x^B,
writes the coefficients next to the data and charts how well the fit
matches.  The batch tool corvan-fit does the same from a shell.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
