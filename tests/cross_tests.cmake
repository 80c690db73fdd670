# The headless tests that the Windows and the browser builds cross-build and run under their
# emulator (Wine, node): one list for both, which tests/win32/CMakeLists.txt and
# tests/web/CMakeLists.txt include. Before it, the including file sets VARO_CROSS_LABEL, may set
# VARO_CROSS_LINK_OPTIONS and VARO_CROSS_TIMEOUT, and VARO_CROSS_EXCLUDE_<name> to a gtest filter
# of the cases of <name> that do not apply to its platform. One CTest test per program: every
# start of a program under the emulator costs a good fraction of a second.

# varo_cross_test(NAME SOURCES a.cpp b.cpp LIBS lib... [EXCLUDE gtest-filter])
function(varo_cross_test name)
    cmake_parse_arguments(T "" "EXCLUDE" "SOURCES;LIBS" ${ARGN})
    set(sources)
    foreach(s IN LISTS T_SOURCES)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/${s})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(VARO_CROSS_LINK_OPTIONS)
        target_link_options(${name} PRIVATE ${VARO_CROSS_LINK_OPTIONS})
    endif()
    set(exclude ${T_EXCLUDE} ${VARO_CROSS_EXCLUDE_${name}})
    set(args)
    if(exclude)
        list(JOIN exclude ":" filter)
        set(args --gtest_filter=-${filter})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${args})
    set_tests_properties(${name} PROPERTIES LABELS ${VARO_CROSS_LABEL})
    if(VARO_CROSS_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${VARO_CROSS_TIMEOUT})
    endif()
endfunction()

varo_cross_test(gfx_test SOURCES gfx_test.cpp LIBS varo_gfx)
varo_cross_test(menubar_test SOURCES menubar_test.cpp LIBS varo_gfx)
varo_cross_test(pump_test SOURCES pump_test.cpp LIBS varo_gfx)
varo_cross_test(raster_test SOURCES raster_test.cpp LIBS varo_gfx)
varo_cross_test(rules_test SOURCES rules_test.cpp LIBS varo_game varo_gfx)
varo_cross_test(game_test
    SOURCES play_test.cpp background_test.cpp enemies_test.cpp hits_test.cpp screens_test.cpp
    LIBS varo_game varo_gfx varo_assets)
varo_cross_test(assets_test SOURCES assets_test.cpp LIBS varo_assets)
varo_cross_test(core_test SOURCES core_test.cpp LIBS varo_app)
varo_cross_test(profile_format_test SOURCES profile_format_test.cpp LIBS varo_profile)
varo_cross_test(native_menu_test SOURCES native_menu_test.cpp LIBS varo_app)
# There is no libpng for these compilers: the golden picture is compared by the Linux build.
varo_cross_test(logic_test SOURCES replay_test.cpp win32/golden_none.cpp LIBS varo_app
    EXCLUDE ReplayTest.LastFrameMatchesTheGoldenPicture:Golden.*)
# The picture-identity script against the hashes the Linux build recorded; its SDL_ttf part
# stays with the Linux build.
varo_cross_test(picture_identity_test SOURCES picture_identity_test.cpp picture_fixture.cpp
    LIBS varo_app)
# Games recorded and played back by this build, and the fixtures other builds recorded.
varo_cross_test(replay_file_test SOURCES replay_file_test.cpp LIBS varo_app)
varo_cross_test(replay_viewer_test SOURCES replay_viewer_test.cpp LIBS varo_app)
