# Windows i686, cross-built from Debian.
set(TARVUL_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
