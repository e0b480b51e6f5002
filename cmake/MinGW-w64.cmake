# Cross build for 64-bit Windows with Debian's MinGW-w64, POSIX thread flavour:
# the Win32 flavour has no std::mutex or std::thread. The C++ runtime is linked
# statically, so that the programs and tests start without MinGW's DLLs (under
# Wine as on Windows).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine, in a prefix of the build folder's own (the user's
# ~/.wine is left alone), without its add-on installers or its debug output.
# Wine makes the prefix's Documents, Desktop... links to the home folder: it is
# one of the build folder's too (made by tests/CMakeLists.txt), so that nothing
# run under Wine reaches the user's own files.
find_program(OVAREL_WINE wine)
if(OVAREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
        HOME=${CMAKE_BINARY_DIR}/wine-home WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
        ${OVAREL_WINE})
endif()
