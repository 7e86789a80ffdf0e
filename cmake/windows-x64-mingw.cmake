# Cross-compiles Windows x64 programs on Debian: Clang for the target
# x86_64-w64-windows-gnu, the mingw-w64 headers and libraries, the C++
# library of mingw-w64's g++ (posix threads: std::thread needs them), lld to
# link. Everything is linked statically, so an .exe needs nothing beside it.
# Programs run under Wine (tests, and the build's own GoogleTest discovery).
# Packages: clang lld g++-mingw-w64-x86-64-posix wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw x86_64-w64-mingw32)
file(GLOB mingw_gcc LIST_DIRECTORIES true /usr/lib/gcc/${mingw}/*-posix)
list(SORT mingw_gcc COMPARE NATURAL ORDER DESCENDING)
list(GET mingw_gcc 0 mingw_gcc)
if(NOT IS_DIRECTORY "${mingw_gcc}/include/c++")
  message(FATAL_ERROR "no mingw-w64 C++ library: apt-get install g++-mingw-w64-x86-64-posix")
endif()

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_C_COMPILER clang)  # GoogleTest's project enables C
set(CMAKE_C_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_SYSROOT /usr/${mingw})
# The sysroot hides g++'s C++ headers and libraries from Clang: named here.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${mingw_gcc}/include/c++ ${mingw_gcc}/include/c++/${mingw} ${mingw_gcc}/include/c++/backward)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static -pthread -L${mingw_gcc}")
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VARNOCK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VARNOCK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOCK_WINE})
endif()
