#!/usr/bin/env bash
# Prints, one a line, the CMake settings that compile with Debian's own flags (dpkg-buildflags
# with every hardening feature: stack protector, fortified functions, read-only relocations bound
# at start). The packages are built with them (scripts/package.sh), and so is the test command's
# build (scripts/test.sh), from whose programs the packages' test makes the packages. Run it from
# the source folder: the flags map the working folder out of the debugging paths.
set -euo pipefail
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
echo "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
echo "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
