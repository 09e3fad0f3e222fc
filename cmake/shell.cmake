# The GTK/WebKitGTK shell, the web build and the executable.
# x11: the shell takes over Xlib's handler for a lost display (display_lost.cpp).
pkg_check_modules(SHELL_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 x11)

# --- the web interface: ng build into the build tree --------------------------
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.scss
  ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.json
  ${CMAKE_SOURCE_DIR}/web/public/*)
list(FILTER WEB_SOURCES EXCLUDE REGEX "/web/(node_modules|dist|\\.angular)/")
list(FILTER WEB_SOURCES EXCLUDE REGEX "\\.spec\\.ts$")
# The 3D view reads the sun table the game side embeds: one copy for both.
list(APPEND WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/game/sun/sun.json)
file(GLOB WEB_ICON_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/icons/*.mjs)
list(APPEND WEB_SOURCES ${WEB_ICON_TOOLS})
set(WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)
add_custom_command(
  OUTPUT ${WEB_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DIST}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-node npx ng build --output-path ${WEB_DIST} --progress=false
    --define "TESSALOOM_API_URL='${TESSALOOM_API_URL}'"
    --define "TESSALOOM_STORE_PAGE_URL='${TESSALOOM_STORE_PAGE_URL}'"
    --define "TESSALOOM_DONATION_PAGE_URL='${TESSALOOM_DONATION_PAGE_URL}'"
    --define "TESSALOOM_DONATION_IMAGE_URL='${TESSALOOM_DONATION_IMAGE_URL}'"
    --define "TESSALOOM_TEST_SEAMS=$<IF:$<BOOL:${TESSALOOM_TEST_SEAMS}>,true,false>"
  # The symbol font holds thousands of icons and the pages use a few dozen:
  # the whole of it costs the web process megabytes for nothing.
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-node node icons/subset-icons.mjs ${WEB_DIST}/browser/fonts/material-symbols-rounded.woff2
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
  DEPENDS ${WEB_SOURCES}
  COMMENT "Building the web interface"
  VERBATIM)

# --- embedding: every built file, Brotli-compressed -------------------------------
add_executable(embed_assets tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE tessaloom_core)
enable_language(ASM)
set(ASSET_TABLE ${CMAKE_BINARY_DIR}/generated/asset_table.cpp ${CMAKE_BINARY_DIR}/generated/asset_blobs.S)
add_custom_command(
  OUTPUT ${ASSET_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${WEB_DIST}/browser ${ASSET_TABLE}
  DEPENDS ${WEB_STAMP} embed_assets
  COMMENT "Embedding the web interface"
  VERBATIM)

# --- the page side of the shell ------------------------------------------------
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/bridge.js)
file(READ ${CMAKE_SOURCE_DIR}/src/shell/bridge.js BRIDGE_JS)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/bridge_script.cpp
  CONTENT "// Generated from src/shell/bridge.js. Do not edit.\n#include \"shell/bridge_script.h\"\nnamespace tessaloom {\nconst std::string_view kBridgeScript = R\"js(@BRIDGE_JS@)js\";\n}\n"
  @ONLY)

# --- the app's icon: the packaging images, compiled in (src/shell/app_icon.h) ----
set(APP_ICON_SOURCES)
foreach(icon 32:32x32 128:128x128 256:128x128@2x)
  string(REPLACE ":" ";" parts ${icon})
  list(GET parts 0 size)
  list(GET parts 1 name)
  set(output ${CMAKE_BINARY_DIR}/generated/embedded/icon_${size}_png.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/icons/${name}.png -DOUTPUT=${output}
            -DSYMBOL=icon_${size}_png -DHEADER=shell/app_icon.h -P ${CMAKE_SOURCE_DIR}/cmake/embed_table.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/icons/${name}.png ${CMAKE_SOURCE_DIR}/cmake/embed_table.cmake
    COMMENT "Embedding icons/${name}.png" VERBATIM)
  list(APPEND APP_ICON_SOURCES ${output})
endforeach()

file(GLOB SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
list(FILTER SHELL_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(tessaloom_shell STATIC ${SHELL_SOURCES} ${CMAKE_BINARY_DIR}/generated/bridge_script.cpp ${APP_ICON_SOURCES})
target_link_libraries(tessaloom_shell PUBLIC tessaloom_core PkgConfig::SHELL_DEPS)

add_executable(tessaloom src/main.cpp ${ASSET_TABLE})
target_link_libraries(tessaloom PRIVATE tessaloom_shell)

# Everything below is for tests and measurements only.
if(NOT TESSALOOM_TESTS)
  return()
endif()

# The picture library and what it links cost the program megabytes from its
# start; it is loaded when the first picture is made, never linked.
add_test(NAME Memory.ProgramDoesNotLinkThePictureLibrary
  COMMAND sh -c "readelf -d \"$1\" | grep NEEDED" - $<TARGET_FILE:tessaloom>)
set_tests_properties(Memory.ProgramDoesNotLinkThePictureLibrary PROPERTIES
  FAIL_REGULAR_EXPRESSION "libvips" PASS_REGULAR_EXPRESSION "libwebkit2gtk")

# `make install` and `make uninstall`: the program, its desktop entry and its
# icons into temporary prefixes, and exactly those away again.
# Killing an install at each of its steps, in three kinds of prefix, makes
# some 700 runs: three minutes here, more than the default time on a loaded
# two-core machine.
add_test(NAME Install.DesktopEntryAndIcons
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/install-app_test.sh $<TARGET_FILE:tessaloom>)
set_tests_properties(Install.DesktopEntryAndIcons PROPERTIES TIMEOUT 1500)

# --- shell tests: real web views under a virtual display ----------------------
file(GLOB SHELL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*_test.cpp)
if(SHELL_TESTS)
  add_executable(tessaloom_shell_tests ${SHELL_TESTS} ${ASSET_TABLE})
  target_link_libraries(tessaloom_shell_tests PRIVATE tessaloom_shell tessaloom_testing GTest::gtest_main)
  gtest_discover_tests(tessaloom_shell_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES RUN_SERIAL TRUE)
endif()

# --- benchmarks of the shell: bench/shell/<name>_bench.cpp ----------------------
file(GLOB SHELL_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/shell/*_bench.cpp)
foreach(src ${SHELL_BENCHES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tessaloom_shell)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()

# --- the memory benchmark's reference: a bare WebKitGTK window -----------------
add_executable(bare_view ${CMAKE_SOURCE_DIR}/bench/memory/bare_view.cpp)
target_link_libraries(bare_view PRIVATE PkgConfig::SHELL_DEPS)
