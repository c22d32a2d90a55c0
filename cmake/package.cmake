# The package's documents, in share/doc/quorbel as Debian wants them (`cmake --install` puts them
# there too): the machine-readable copyright of the program and of every library compiled or
# linked into it, which depends on how it is linked (cmake/linking.cmake), and the changelog.
set(quorbel_packaging ${PROJECT_SOURCE_DIR}/packaging)
if(QUORBEL_STATIC)
  set(QUORBEL_COPYRIGHT_LINKING "This build is linked statically: the libraries of the paragraphs on\n \"/usr/lib\" are inside it too.")
  set(QUORBEL_COPYRIGHT_FINALCUT "The whole library is linked in (below).")
  file(READ ${quorbel_packaging}/copyright-static.in QUORBEL_COPYRIGHT_STATIC_FILES)
  file(READ ${quorbel_packaging}/copyright-static-licenses.in QUORBEL_COPYRIGHT_STATIC_LICENSES)
  string(PREPEND QUORBEL_COPYRIGHT_STATIC_FILES "\n")
  string(STRIP "${QUORBEL_COPYRIGHT_STATIC_LICENSES}" QUORBEL_COPYRIGHT_STATIC_LICENSES)
  string(PREPEND QUORBEL_COPYRIGHT_STATIC_LICENSES "\n\n")
else()
  set(QUORBEL_COPYRIGHT_LINKING "This build links FINAL CUT, the C++ runtime and the C library as the\n system's shared libraries, which are not part of it.")
  set(QUORBEL_COPYRIGHT_FINALCUT "The program is linked against its shared library, libfinal.so.0\n (package libfinal0).")
  set(QUORBEL_COPYRIGHT_STATIC_FILES "")
  set(QUORBEL_COPYRIGHT_STATIC_LICENSES "")
endif()
configure_file(${quorbel_packaging}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

# A native package's changelog is changelog.gz, compressed as the manual page is.
set(quorbel_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${quorbel_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "${QUORBEL_GZIP} -9nc \"$1\" > \"$2\"" sh ${quorbel_packaging}/changelog ${quorbel_changelog}
  DEPENDS ${quorbel_packaging}/changelog
  VERBATIM)
add_custom_target(quorbel_changelog ALL DEPENDS ${quorbel_changelog})

install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${quorbel_changelog} DESTINATION share/doc/quorbel)

# `cpack` in the build folder makes quorbel_VERSION_amd64.deb; its Depends come from the
# libraries the installed binaries need (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorbel maintainers <maintainers@quorbel.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorbel maintainers <maintainers@quorbel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identify IDE hard disks, report them and store them into CMOS")
# The first line of the control file's Description is the summary above; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorbel asks a hard disk on the primary ATA (IDE) channel to identify itself
and shows its geometry, capacity, model, revision, serial number, buffer and
transfer speed in a full-screen dialog or on standard output. It writes a
report file and stores the drive into the PC's CMOS setup memory as user type
47, after asking.
.
It runs on this PC's disks through the kernel, on real x86 ports for vintage
PCs and virtual machines, or on an emulated PC-AT described by a machine
profile; a demo machine is included (quorbel --machine demo).")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
