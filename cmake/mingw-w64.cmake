# Cross-builds the Windows executable and the test programs with Debian's mingw-w64.
# The -posix compilers carry std::thread; everything links statically, so varo.exe needs no
# DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARO_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VARO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VARO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VARO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GCC 12 reports string copies it cannot prove apart as overlapping (-Wrestrict) at -O3, in
# standard library code that is correct; only this compiler's build sees it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
