# The Windows build: the Win32 backend, varo.exe, the headless tests run under Wine through
# CTest's cross-compiling emulator, a smoke test of varo.exe under Wine and Xvfb, and the ZIP.

add_library(varo_win32 STATIC
    gfx/win32/gdi_text.cpp gfx/win32/native_menu.cpp gfx/win32/present.cpp
    gfx/win32/parent_console.cpp gfx/win32/utf16.cpp gfx/win32/win32_toolkit.cpp
    gfx/win32/winmm_joysticks.cpp)
target_link_libraries(varo_win32 PUBLIC varo_gfx winmm gdi32 user32)
# Windows 10 and later.
target_compile_definitions(varo_win32 PUBLIC _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)

# The resources Explorer, shortcuts and the task bar read: the ship icon at 16, 32, 48 and
# 256 px, drawn by the same generator from the same art as the Linux icons; the version
# information; the manifest (per-monitor DPI awareness, UTF-8 as the code page, Windows 10
# and later, no administrator).
enable_language(RC)
if(CMAKE_CROSSCOMPILING)
    set(VARO_ICON_TOOL ${CMAKE_BINARY_DIR}/host-tools/assetgen/varo_assetgen)
    set(VARO_ICON_TOOL_DEPENDS varo_host_tools ${VARO_ICON_TOOL})
else()
    set(VARO_ICON_TOOL varo_assetgen)
    set(VARO_ICON_TOOL_DEPENDS varo_assetgen)
endif()
set(VARO_ICO ${CMAKE_BINARY_DIR}/windows/varo.ico)
set(VARO_MANIFEST ${PROJECT_SOURCE_DIR}/dist/windows/varo.manifest)
file(GLOB VARO_ICON_ART CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/assets/art/palette.txt ${PROJECT_SOURCE_DIR}/assets/art/sprites/*.txt)
add_custom_command(
    OUTPUT ${VARO_ICO}
    COMMAND ${VARO_ICON_TOOL} ico ${PROJECT_SOURCE_DIR}/assets ${VARO_ICO} 16 32 48 256
    DEPENDS ${VARO_ICON_TOOL_DEPENDS} ${VARO_ICON_ART}
    COMMENT "Drawing varo.ico from the ship's art"
    VERBATIM)
# An installed copy knows itself by a marker beside varo.exe, which only the installer writes:
# it keeps VARO.INI in %APPDATA%\varo whoever runs it, as the rule for a folder it cannot
# write says.
set(VARO_WINDOWS_INSTALL_MARKER installed.txt)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/shell/settings.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS VARO_INSTALL_MARKER="${VARO_WINDOWS_INSTALL_MARKER}")

configure_file(${PROJECT_SOURCE_DIR}/dist/windows/varo.rc.in ${CMAKE_BINARY_DIR}/windows/varo.rc
               @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/windows/varo.rc PROPERTIES
    OBJECT_DEPENDS "${VARO_ICO};${VARO_MANIFEST}")
add_library(varo_resources OBJECT ${CMAKE_BINARY_DIR}/windows/varo.rc)

# A window program: no console opens beside the game.
add_executable(varo WIN32 app/win32_main.cpp $<TARGET_OBJECTS:varo_resources>)
target_link_libraries(varo PRIVATE varo_app varo_win32)
# The ZIP carries no symbols: a third of its size.
target_link_options(varo PRIVATE $<$<CONFIG:Release>:-s>)

if(CMAKE_CROSSCOMPILING)
    # Every test program runs under Wine, in a prefix of this build folder's own that goes with
    # it, made on first use from the base prefix shared by every build of this user and Wine
    # (tests/win32/prefix).
    unset(VARO_WINE_PREFIX CACHE)
    set(VARO_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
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

# What a player unzips: the game, a short README in Windows' line ends (UTF-8 with its mark,
# which every Notepad reads), and the licence with an extension Windows opens.
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/README.txt ${CMAKE_BINARY_DIR}/windows/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/windows/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS varo RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/windows/README.txt ${CMAKE_BINARY_DIR}/windows/LICENSE.txt
        DESTINATION .)
# The zip to unpack anywhere, and an installer (Debian's nsis) for one user with no
# administrator, from dist/windows/NSIS.template.in.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME varo-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_NAME VARO)
set(CPACK_PACKAGE_VENDOR "The VARO developers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY VARO)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY VARO)
set(CPACK_NSIS_PACKAGE_NAME VARO)
set(CPACK_NSIS_DISPLAY_NAME VARO)
set(CPACK_NSIS_MUI_ICON ${VARO_ICO})
set(CPACK_NSIS_MUI_UNIICON ${VARO_ICO})
set(CPACK_VARO_INSTALL_MARKER ${VARO_WINDOWS_INSTALL_MARKER}) # what the template writes
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/dist/windows)
include(CPack)
