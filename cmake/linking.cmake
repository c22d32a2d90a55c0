# How the program `quorbel` is linked; included from the top-level CMakeLists.txt once the
# targets exist. It names the program and FINAL CUT's imported target only, so the folders
# under src/ can change without touching it.
#
# Default: against the system's shared libraries (libfinal, libstdc++, libc, ...), as Debian
# links its own tools, so the security fixes of those libraries reach Quorbel with theirs.
# QUORBEL_STATIC=ON: one self-contained program, FINAL CUT, ncurses' terminfo, gpm, the C++
# runtime and glibc inside it, for rescue media and vintage machines without FINAL CUT. It
# starts a little faster (README, "Speed") and never gets those libraries' fixes. Whichever is
# asked for is built, or configuring stops: no fall-back from one to the other.

option(QUORBEL_STATIC "Link the program fully statically (rescue media, machines without FINAL CUT)" OFF)

if(NOT TARGET quorbel)
  message(FATAL_ERROR "cmake/linking.cmake: no target 'quorbel'; include it after the program is defined")
endif()

# Both builds: unused functions and objects dropped (the top-level build puts each in a
# section of its own), the symbol hash tables optimised.
target_link_options(quorbel PRIVATE -Wl,--gc-sections -Wl,-O1)

# FINAL CUT's select() calls go to the program's own hook (src/pc/system/select_hook.cpp),
# which cuts the toolkit's start-up waits for terminal answers short.
target_sources(quorbel PRIVATE ${PROJECT_SOURCE_DIR}/src/pc/system/select_hook.cpp)

if(QUORBEL_STATIC)
  # Every archive the static link takes, and the Debian package that ships it.
  set(quorbel_static_archives
    "libfinal.a|libfinal-dev"
    "libtinfo.a|libncurses-dev"
    "libgpm.a|libgpm-dev"
    "libstdc++.a|libstdc++-12-dev"
    "libc.a|libc6-dev")
  set(quorbel_missing_archives)
  set(quorbel_final_archives)
  foreach(entry IN LISTS quorbel_static_archives)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 archive)
    list(GET entry 1 debian_package)
    string(MAKE_C_IDENTIFIER "QUORBEL_ARCHIVE_${archive}" variable)
    find_library(${variable} NAMES ${archive}
      HINTS ${FINALCUT_LIBRARY_DIRS} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
    if(NOT ${variable})
      list(APPEND quorbel_missing_archives "${archive} (${debian_package})")
    elseif(archive MATCHES "^lib(final|tinfo|gpm)\\.a$")
      list(APPEND quorbel_final_archives ${${variable}})
    endif()
  endforeach()
  if(quorbel_missing_archives)
    list(JOIN quorbel_missing_archives ", " missing)
    message(FATAL_ERROR "QUORBEL_STATIC=ON needs static archives that are not installed: ${missing}. "
      "Install them, or configure with -DQUORBEL_STATIC=OFF for the usual dynamic build.")
  endif()
  # FINAL CUT's archive and the two it calls into, for every target that links FINAL CUT.
  set_property(TARGET PkgConfig::FINALCUT PROPERTY INTERFACE_LINK_LIBRARIES ${quorbel_final_archives})
  # No dynamic loader at all. The link warns that FINAL CUT's getpwuid_r would need the shared
  # glibc at run time: no path of the program calls it (strace of the full-screen program, HOME
  # set or not); the terminal, locale and terminfo are plain files to a static program too.
  target_link_options(quorbel PRIVATE -static)
  # The static libfinal's select() calls are renamed to the hook at link time.
  target_compile_definitions(quorbel PRIVATE QUORBEL_SELECT_BY_WRAP)
  target_link_options(quorbel PRIVATE -Wl,--wrap=select)
  message(STATUS "Quorbel: linking fully statically (QUORBEL_STATIC=ON): FINAL CUT, terminfo, gpm, "
    "the C++ runtime and glibc go inside the program")
else()
  # Only the libraries the program calls are recorded as needed (gpm and terminfo come in with
  # libfinal, not with the program); RELRO as Debian's hardening asks.
  target_link_options(quorbel PRIVATE -Wl,--as-needed -Wl,-z,relro)
  # The shared libfinal's select() calls bind to the program's exported hook.
  target_link_options(quorbel PRIVATE -Wl,--export-dynamic-symbol=select)
  message(STATUS "Quorbel: linking dynamically against the system's libraries "
    "(libfinal ${FINALCUT_VERSION}, libstdc++, libc); -DQUORBEL_STATIC=ON for a static program")
endif()
