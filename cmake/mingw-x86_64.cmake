# Cross-build for 64-bit Windows with MinGW-w64: the same sources as the
# deliverables, built so that the tests can run them under Wine on machines
# whose kernel cannot execute 32-bit code (see README, "Testing").
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
