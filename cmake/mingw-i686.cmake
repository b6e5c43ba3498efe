# Cross-build for 32-bit Windows with MinGW-w64: the shipped deliverables.
# The posix-thread variants are used because GoogleTest needs std::mutex; the
# deliverables link no runtime at all, so the thread model does not reach them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
