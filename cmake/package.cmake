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
