# The Windows build: the Win32 backend, varo.exe, the headless tests run under Wine through
# CTest's cross-compiling emulator, a smoke test of varo.exe under Wine and Xvfb, and the ZIP.

add_library(varo_win32 STATIC
    gfx/win32/gdi_text.cpp gfx/win32/native_menu.cpp gfx/win32/present.cpp
    gfx/win32/utf16.cpp gfx/win32/win32_toolkit.cpp gfx/win32/winmm_joysticks.cpp)
target_link_libraries(varo_win32 PUBLIC varo_gfx winmm gdi32 user32)
# Windows 10 and later.
target_compile_definitions(varo_win32 PUBLIC _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)

# A window program: no console opens beside the game.
add_executable(varo WIN32 app/win32_main.cpp)
target_link_libraries(varo PRIVATE varo_app varo_win32)
# The ZIP carries no symbols: a third of its size.
target_link_options(varo PRIVATE $<$<CONFIG:Release>:-s>)

if(CMAKE_CROSSCOMPILING)
    # Every test program runs under Wine, in one prefix per build folder.
    set(VARO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/win32/wine-run ${VARO_WINE_PREFIX})
endif()

include(CTest)
if(BUILD_TESTING)
    # Debian ships GoogleTest as sources; build them with this compiler.
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(tests/win32)
endif()

install(TARGETS varo RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME varo-${PROJECT_VERSION}-win64)
include(CPack)
