# Shared build settings: warnings, and how device sources (.cu) are compiled
# in each build.

add_library(varnock_options INTERFACE)
target_include_directories(varnock_options INTERFACE ${PROJECT_SOURCE_DIR})
if(MSVC)
  target_compile_options(varnock_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:/W4>)
  if(VARNOCK_WARNINGS_AS_ERRORS)
    target_compile_options(varnock_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:/WX>)
  endif()
else()
  target_compile_options(varnock_options INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
  # -pedantic-errors also refuses the extensions GCC and Clang accept
  # silently, so the host code stays standard C++ that every compiler reads.
  if(VARNOCK_WARNINGS_AS_ERRORS)
    target_compile_options(varnock_options INTERFACE
      $<$<COMPILE_LANGUAGE:CXX>:-Werror -pedantic-errors>)
  endif()
endif()
# The CPU build is a benchmark built where it runs: the generator lives on
# population counts and bit scans, which the baseline x86-64 target lacks.
option(VARNOCK_NATIVE_ARCH "Compile host code for the building machine's processor" ON)
if(VARNOCK_NATIVE_ARCH AND NOT MSVC)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-march=native VARNOCK_HAS_MARCH_NATIVE)
  if(VARNOCK_HAS_MARCH_NATIVE)
    target_compile_options(varnock_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-march=native>)
  endif()
endif()

# Profile-guided optimisation of the CPU build (Clang), driven by
# tools/pgo_build.sh: an instrumented build writes an execution profile while
# it runs the training workload, and a second build is optimised with the
# merged profile, so branch layout and inlining follow where the counts
# spend their time.
option(VARNOCK_PROFILE_GENERATE "Instrument the CPU build to write an execution profile (Clang)" OFF)
set(VARNOCK_PROFILE_USE "" CACHE FILEPATH
    "Merged execution profile (.profdata) to optimise the CPU build with (Clang; empty: none)")
if(VARNOCK_PROFILE_GENERATE OR VARNOCK_PROFILE_USE)
  if(VARNOCK_CUDA OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "profile-guided optimisation is for the CPU build with Clang")
  endif()
  if(VARNOCK_PROFILE_GENERATE AND VARNOCK_PROFILE_USE)
    message(FATAL_ERROR "VARNOCK_PROFILE_GENERATE and VARNOCK_PROFILE_USE exclude each other")
  endif()
endif()
if(VARNOCK_PROFILE_GENERATE)
  add_compile_options(-fprofile-instr-generate)
  add_link_options(-fprofile-instr-generate)
elseif(VARNOCK_PROFILE_USE)
  if(NOT EXISTS "${VARNOCK_PROFILE_USE}")
    message(FATAL_ERROR "VARNOCK_PROFILE_USE: no profile at ${VARNOCK_PROFILE_USE} "
                        "(tools/pgo_build.sh writes one)")
  endif()
  # Code the training never ran, or changed since, is compiled as without a
  # profile; saying so for every such function is noise.
  add_compile_options(-fprofile-instr-use=${VARNOCK_PROFILE_USE} -Wno-profile-instr-unprofiled
                      -Wno-profile-instr-out-of-date)
endif()

# For the files that call Win32: windows.h without the min and max macros,
# which break std::min and std::max, and without what they never use.
add_library(varnock_win32 INTERFACE)
target_compile_definitions(varnock_win32 INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
# MSVC without its advice to replace the standard C library's functions
# with its own.
if(MSVC)
  target_compile_definitions(varnock_options INTERFACE _CRT_SECURE_NO_WARNINGS)
endif()

# Windows gives a program 1 MiB of stack (mingw-w64: 2 MiB), and threads
# made without a size the same; the generator's frames on the stand-in's
# worker threads are used to Linux's 8 MiB. With MSVC, the host link only:
# nvcc's device link takes no such option.
if(WIN32)
  if(MSVC)
    add_link_options($<HOST_LINK:/STACK:8388608>)
  else()
    add_link_options(-Wl,--stack,8388608)
  endif()
endif()

# Clang's default budget for constant evaluation is too small for the
# 64 x 64 line tables built at compile time.
target_compile_options(varnock_options INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-fconstexpr-steps=100000000>)

if(VARNOCK_CUDA)
  target_compile_options(varnock_options INTERFACE
    $<$<COMPILE_LANGUAGE:CUDA>:--expt-relaxed-constexpr -Xcudafe --display_error_number>)
  if(VARNOCK_WARNINGS_AS_ERRORS)
    target_compile_options(varnock_options INTERFACE $<$<COMPILE_LANGUAGE:CUDA>:-Werror all-warnings>)
  endif()
endif()

# varnock_quarter_instances(<target> <header> <line>): the explicit
# instantiations of a generator body in four generated device modules, one
# per quarter of the statuses (side to move, en-passant flag), so that both
# cores share the work of its 64 specialisations and each is compiled once,
# whichever modules call it. <line> is each file's code, with @WHITE@ and
# @EN_PASSANT@ (true or false) and @FIRST@ (the quarter's first status byte)
# filled in.
function(varnock_quarter_instances target header line)
  get_filename_component(stem ${header} NAME_WE)
  foreach(quarter 0 1 2 3)
    math(EXPR FIRST "16 * ${quarter}")
    math(EXPR last "${FIRST} + 15")
    math(EXPR white "${quarter} / 2")
    math(EXPR en_passant "${quarter} % 2")
    set(WHITE false)
    set(EN_PASSANT false)
    if(white)
      set(WHITE true)
    endif()
    if(en_passant)
      set(EN_PASSANT true)
    endif()
    string(CONFIGURE "${line}" code @ONLY)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/instances/${stem}_${FIRST}.cu)
    file(CONFIGURE OUTPUT ${file} CONTENT
         "// Generated by CMake: ${stem}, statuses ${FIRST} to ${last}.\n#include \"${header}\"\n\n${code}\n")
    varnock_device_module_sources(${target} ${file})
  endforeach()
endfunction()

# Device modules are CUDA C++. The CUDA build compiles each one with nvcc as a
# separately compiled module (relocatable device code, linked together at the
# executable); the CPU build compiles the same file as C++ against the
# stand-in facilities.
function(varnock_device_module_sources target)
  target_sources(${target} PRIVATE ${ARGN})
  if(VARNOCK_CUDA)
    set_target_properties(${target} PROPERTIES CUDA_SEPARABLE_COMPILATION ON)
  else()
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES LANGUAGE CXX)
  endif()
endfunction()

# Sanitized CPU builds: VARNOCK_SANITIZE is a -fsanitize= list, e.g.
# "address,undefined" or "thread". Every target of the tree is built with it
# (directory-wide, so programs and libraries agree), undefined behaviour stops
# the program instead of printing and going on, and line tables keep the
# reports readable without slowing the optimised code.
set(VARNOCK_SANITIZE "" CACHE STRING "Sanitizers of the CPU build (-fsanitize= list; empty: none)")
if(VARNOCK_SANITIZE)
  if(VARNOCK_CUDA OR MSVC)
    message(FATAL_ERROR "VARNOCK_SANITIZE is for the CPU build with Clang or GCC")
  endif()
  add_compile_options(-fsanitize=${VARNOCK_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer $<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
  add_link_options(-fsanitize=${VARNOCK_SANITIZE})
  # UBSan's pointer-overflow check doubles the compile time of the generator
  # and its tests; ASan already stops out-of-bounds pointers from being used.
  # Beside ASan, the object-size check finds nothing ASan does not (accesses
  # outside the object a pointer points into), and it is a third of the
  # sanitized generator's compile time.
  if(VARNOCK_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=pointer-overflow)
    if(VARNOCK_SANITIZE MATCHES "address")
      add_compile_options(-fno-sanitize=object-size)
    endif()
  endif()
endif()

# libFuzzer targets (fuzz/), Clang only, built beside everything else of a
# sanitized build (the asan and fuzz presets). Coverage instrumentation goes
# to the readers of outside input only, the fuzz targets and the chess
# library: the rest of the tree, and the tests that run it, stay as fast as
# the sanitizers leave them.
option(VARNOCK_FUZZ "Build the libFuzzer targets of fuzz/ (Clang)" OFF)
if(VARNOCK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VARNOCK_FUZZ needs Clang (libFuzzer)")
endif()
