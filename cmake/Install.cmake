# Installs VARO the way desktops expect a game: the executable, a desktop entry, AppStream
# metainfo, a manual page and hicolor icons drawn from the game's own ship.
include(GNUInstallDirs)

set(VARO_APP_ID io.github.varo.Varo)
set(VARO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

set(VARO_ICON_SIZES 64 128 256)
set(VARO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VARO_ICON_FILES)
foreach(size IN LISTS VARO_ICON_SIZES)
    list(APPEND VARO_ICON_FILES ${VARO_ICON_DIR}/varo-${size}.png)
endforeach()
file(GLOB VARO_SPRITE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/assets/art/palette.txt ${PROJECT_SOURCE_DIR}/assets/art/sprites/*.txt)

add_custom_command(
    OUTPUT ${VARO_ICON_FILES}
    COMMAND varo_assetgen icons ${PROJECT_SOURCE_DIR}/assets ${VARO_ICON_DIR} ${VARO_ICON_SIZES}
    DEPENDS varo_assetgen ${VARO_SPRITE_SOURCES}
    COMMENT "Drawing the desktop icons from the ship's art"
    VERBATIM)
add_custom_target(varo_icon ALL DEPENDS ${VARO_ICON_FILES})

install(TARGETS varo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VARO_DIST_DIR}/varo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${VARO_APP_ID}.desktop)
install(FILES ${VARO_DIST_DIR}/${VARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VARO_DIST_DIR}/varo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The recordings' file type, which the desktop entry opens with the game.
install(FILES ${VARO_DIST_DIR}/varo-replay.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VARO_APP_ID}.xml)
foreach(size IN LISTS VARO_ICON_SIZES)
    install(FILES ${VARO_ICON_DIR}/varo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME varo.png)
endforeach()
# Installed straight into a prefix (~/.local, /usr/local), the desktop learns the file type and
# its handler only from the databases in it: bring them up to date. A package staged under
# DESTDIR leaves that to the system's own triggers, which run on the real tree.
install(CODE "set(VARO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        set(share "${VARO_DATADIR}")
        if(NOT IS_ABSOLUTE "${share}")
            set(share "${CMAKE_INSTALL_PREFIX}/${share}")
        endif()
        find_program(VARO_UPDATE_MIME update-mime-database)
        find_program(VARO_UPDATE_DESKTOP update-desktop-database)
        if(VARO_UPDATE_MIME)
            message(STATUS "Updating the MIME database in ${share}/mime")
            execute_process(COMMAND ${VARO_UPDATE_MIME} "${share}/mime")
        endif()
        if(VARO_UPDATE_DESKTOP)
            execute_process(COMMAND ${VARO_UPDATE_DESKTOP} -q "${share}/applications")
        endif()
    endif()
]])

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/screenshot ${CMAKE_BINARY_DIR}/tools/screenshot)

# An installed copy keeps its settings in the player's config folder, whoever runs it. The game
# knows it was installed by this marker, which it looks for relative to its own folder.
file(RELATIVE_PATH VARO_INSTALL_MARKER ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/varo/installed)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/shell/settings.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS VARO_INSTALL_MARKER="${VARO_INSTALL_MARKER}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/installed CONTENT
     "This copy of varo was installed: it keeps its settings in $XDG_CONFIG_HOME/varo/.\n")
install(FILES ${CMAKE_BINARY_DIR}/installed DESTINATION ${CMAKE_INSTALL_DATADIR}/varo)
