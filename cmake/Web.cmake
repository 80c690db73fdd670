# The browser build: the web backend, varo.js and varo.wasm for the page in web/, the headless
# tests cross-built and run under node through CTest's cross-compiling emulator, the browser
# tests in a headless Chromium, and the ZIP.

# The page's backend: its C++ half and, put before the compiled program, its JavaScript half
# (the layout of the page and the touch controls, then the backend that uses them, then the
# replays' controls).
add_library(varo_web STATIC gfx/web/web_toolkit.cpp gfx/web/canvas_picture.cpp)
target_link_libraries(varo_web PUBLIC varo_gfx)
set(VARO_WEB_JS ${PROJECT_SOURCE_DIR}/gfx/web/layout.js ${PROJECT_SOURCE_DIR}/gfx/web/touch.js
    ${PROJECT_SOURCE_DIR}/gfx/web/backend.js ${PROJECT_SOURCE_DIR}/gfx/web/replays.js)
set(VARO_WEB_PRE_JS)
foreach(js IN LISTS VARO_WEB_JS)
    list(APPEND VARO_WEB_PRE_JS "SHELL:--pre-js ${js}")
endforeach()

# varo.js and varo.wasm, for the hand-written page beside them (emcc's own page generator fails
# in this emcc). The screen loops block as on the desktop: their waits hand control back to the
# browser (Asyncify). The program starts no threads: a thread build needs headers that a plain
# static host does not send.
add_executable(varo app/web_main.cpp)
target_link_libraries(varo PRIVATE varo_app varo_web)
target_link_options(varo PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free ${VARO_WEB_PRE_JS})
set_target_properties(varo PROPERTIES LINK_DEPENDS "${VARO_WEB_JS}")
# A replay the page plays ends by a throw out of the game's loops, which only app/playback.cpp
# and replay/player.cpp are compiled to catch: the game's own calls stay in the program, and
# the waits under them unwind through the few calls that catch.
target_link_options(varo PRIVATE -fexceptions)
# Copied again whenever they change (CMake reconfigures).
configure_file(web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
configure_file(web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)

# What makes the page installable and playable offline: the manifest above, the ship icons at
# 192 and 512 px drawn by the asset generator from the game's art, and the service worker, whose
# cache is named by a hash of everything it keeps.
set(VARO_WEB_ICONS ${CMAKE_BINARY_DIR}/icons/varo-192.png ${CMAKE_BINARY_DIR}/icons/varo-512.png)
file(GLOB VARO_WEB_ICON_ART CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/assets/art/palette.txt ${PROJECT_SOURCE_DIR}/assets/art/sprites/*.txt)
add_custom_command(
    OUTPUT ${VARO_WEB_ICONS}
    COMMAND ${CMAKE_BINARY_DIR}/host-tools/assetgen/varo_assetgen icons
            ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/icons 192 512
    DEPENDS varo_host_tools ${CMAKE_BINARY_DIR}/host-tools/assetgen/varo_assetgen ${VARO_WEB_ICON_ART}
    COMMENT "Drawing the page's icons from the ship's art"
    VERBATIM)
set(VARO_WEB_CACHED ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/varo.js
    ${CMAKE_BINARY_DIR}/varo.wasm ${CMAKE_BINARY_DIR}/manifest.webmanifest ${VARO_WEB_ICONS})
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/sw.js
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/web/sw.js -DOUT=${CMAKE_BINARY_DIR}/sw.js
            "-DFILES=${VARO_WEB_CACHED}" -P ${PROJECT_SOURCE_DIR}/cmake/WebCache.cmake
    # varo.wasm is linked with varo.js: the target stands for both.
    DEPENDS varo ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/manifest.webmanifest
            ${VARO_WEB_ICONS} ${PROJECT_SOURCE_DIR}/web/sw.js ${PROJECT_SOURCE_DIR}/cmake/WebCache.cmake
    COMMENT "Writing the service worker for this build's files"
    VERBATIM)
add_custom_target(varo_web_offline ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)

include(CTest)
if(BUILD_TESTING)
    # emcc 3.1.6's output fetches its .wasm by URL under node 20 unless fetch is turned off.
    set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
    # Debian ships GoogleTest as sources; build them with this compiler, without threads.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # C++ exceptions are caught only in code compiled and linked with them; the headless tests
    # stop the game by throwing. The game itself is built without: catching would route every
    # call that has a cleanup through JavaScript, and Asyncify cannot unwind a wait through that.
    target_compile_options(gtest PUBLIC -fexceptions)
    target_link_options(gtest PUBLIC -fexceptions)
    add_subdirectory(tests/web)
endif()

# The ZIP for any static host, the page at its top: the page, the program, the offline copy's
# worker, the manifest and icons, a README for whoever hosts it, and the licence.
configure_file(dist/web/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/index.html $<TARGET_FILE:varo> $<TARGET_FILE_DIR:varo>/varo.wasm
    ${CMAKE_BINARY_DIR}/sw.js ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/README.txt
    DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${VARO_WEB_ICONS} DESTINATION icons)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME varo-${PROJECT_VERSION}-web)
include(CPack)
