# Cross-compiling for Windows with Debian's MinGW-w64 (the posix thread model,
# which std::thread and std::mutex need). The width's own toolchain file sets
# CMAKE_SYSTEM_PROCESSOR and dbup_mingw_triplet, then includes this one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${dbup_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${dbup_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${dbup_mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${dbup_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Self-contained executables: libgcc, libstdc++ and winpthread linked in, so
# that a store computer needs no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
