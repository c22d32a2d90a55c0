# What `cmake --install` puts where: the program (src/app), its manual page, the bash
# completion, the demo machines and sample identify dumps. The program finds installed machines
# in ../share/quorbel beside its bin folder, so the layout below is fixed, whatever the prefix.

# `cmake --install` and cpack take what was built (build first): they do not build every test
# target on their own, which the package test, run from ctest, relies on.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Debian's manual pages are compressed, with no name or time stamp in the header.
find_program(QUORBEL_GZIP gzip REQUIRED)
set(quorbel_man_page ${CMAKE_BINARY_DIR}/docs/quorbel.8.gz)
add_custom_command(OUTPUT ${quorbel_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
  COMMAND sh -c "${QUORBEL_GZIP} -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/docs/quorbel.8 ${quorbel_man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quorbel.8
  VERBATIM)
add_custom_target(quorbel_man_page ALL DEPENDS ${quorbel_man_page})

install(FILES ${quorbel_man_page} DESTINATION share/man/man8)
install(FILES ${PROJECT_SOURCE_DIR}/completion/quorbel DESTINATION share/bash-completion/completions)
# Installed machines: share/quorbel/NAME/NAME.toml, reached with --machine NAME.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo ${PROJECT_SOURCE_DIR}/examples/cdrom-slave
  DESTINATION share/quorbel)
# Identify dumps of real drives (the hdparm decodes and expected reports beside them are test data).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/data/identify/ DESTINATION share/quorbel/identify
  FILES_MATCHING PATTERN "*.txt" PATTERN "*.hdparm.txt" EXCLUDE)
