# Installs VARO the way desktops expect a game: the executable, a desktop entry, AppStream
# metainfo, a manual page and hicolor icons cut from the game's own sprite sheet.
include(GNUInstallDirs)

set(VARO_APP_ID io.github.varo.Varo)
set(VARO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

add_executable(varo_make_icon ${PROJECT_SOURCE_DIR}/tools/icon/make_icon.cpp)

set(VARO_ICON_SIZES 64 128 256)
set(VARO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VARO_SPRITE_SHEET ${CMAKE_BINARY_DIR}/assets/sprites.bmp)
set(VARO_ICON_FILES)
foreach(size IN LISTS VARO_ICON_SIZES)
    list(APPEND VARO_ICON_FILES ${VARO_ICON_DIR}/varo-${size}.png)
endforeach()

add_custom_command(
    OUTPUT ${VARO_ICON_FILES}
    COMMAND $<TARGET_FILE:varo_make_icon> ${VARO_SPRITE_SHEET} ${VARO_ICON_DIR} ${VARO_ICON_SIZES}
    DEPENDS varo_make_icon ${VARO_SPRITE_SHEET}
    COMMENT "Cutting the desktop icons from the sprite sheet"
    VERBATIM)
add_custom_target(varo_icon ALL DEPENDS ${VARO_ICON_FILES})
# The sheet is generated in another directory, whose rule only a target-level dependency reaches.
add_dependencies(varo_icon varo_assets)

install(TARGETS varo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VARO_DIST_DIR}/varo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${VARO_APP_ID}.desktop)
install(FILES ${VARO_DIST_DIR}/${VARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VARO_DIST_DIR}/varo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size IN LISTS VARO_ICON_SIZES)
    install(FILES ${VARO_ICON_DIR}/varo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME varo.png)
endforeach()
