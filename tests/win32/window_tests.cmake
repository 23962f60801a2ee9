# The Windows window under Wine, each test on an X display of its own
# (with_display.sh): the window in the test's own process over the doubles,
# and db_upgrade_pos.exe against the TDS test peer, driven by window_driver.exe
# as the operator drives it. with_display.sh ends the prefix's server before
# and after, so these run alone. Included by tests/win32/CMakeLists.txt, which
# makes the prefix fixture, `bits` and DBUP_HOST_BUILD_DIR.

# The window's cases in one Wine process: one each would pay for a start of
# Wine and of a display every time. Once on a Chinese Windows (code page 936)
# and once on a Western one (1252), where the GBK texts must read right all
# the same.
add_executable(win32_window_test main_window_test.cpp win32_operator_services_test.cpp)
target_link_libraries(win32_window_test PRIVATE view_support catalogue_support win32_window GTest::gtest_main)
function(dbup_add_window_cases name locale)
  add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_display.sh ${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh
    $<TARGET_FILE:win32_window_test>)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix RUN_SERIAL ON TIMEOUT 120
    ENVIRONMENT "WINEPREFIX=${wine_prefix};DBUP_WINE_LOCALE=${locale}")
endfunction()
dbup_add_window_cases(win${bits}.win32_window zh_CN.UTF-8)
dbup_add_window_cases(win${bits}.cp1252.win32_window C.UTF-8)

add_executable(window_driver window_driver.cpp screen_capture.cpp)
target_link_libraries(window_driver PRIVATE win32_window)
target_link_options(window_driver PRIVATE -municode)

# The test program runs on Linux beside the peer; the Linux build makes it.
# The 64-bit run pictures the window for the README; the 32-bit one keeps its
# picture in its own build.
if(bits EQUAL 64)
  set(screenshots ${PROJECT_SOURCE_DIR}/docs)
else()
  set(screenshots ${CMAKE_CURRENT_BINARY_DIR})
endif()
set(DBUP_WINDOWS_SCREENSHOT ${screenshots}/screenshot-windows.png CACHE FILEPATH
  "Where the test of db_upgrade_pos.exe puts its picture of the window after the upgrade")
set(DBUP_WINDOWS_RUNNING_SCREENSHOT ${screenshots}/screenshot-windows-running.png CACHE FILEPATH
  "Where the test of db_upgrade_pos.exe puts its picture of the window in the middle of a run")
set(DBUP_WINDOWS_FAILED_SCREENSHOT ${screenshots}/screenshot-windows-failed.png CACHE FILEPATH
  "Where the test of db_upgrade_pos.exe puts its picture of the window after a refused login")
set(window_test ${DBUP_HOST_BUILD_DIR}/tests/wire/wine_window_test)
add_test(NAME win${bits}.db_upgrade_pos_exe_against_the_peer
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_display.sh ${window_test})
set_tests_properties(win${bits}.db_upgrade_pos_exe_against_the_peer PROPERTIES
  FIXTURES_REQUIRED wine_prefix RUN_SERIAL ON REQUIRED_FILES ${window_test} TIMEOUT 180
  ENVIRONMENT "WINEPREFIX=${wine_prefix};DBUP_WINDOW_EXE=$<TARGET_FILE:db_upgrade_pos>;DBUP_WINDOW_DRIVER=$<TARGET_FILE:window_driver>;DBUP_WINE_RUN=${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh;DBUP_SCREENSHOT=${DBUP_WINDOWS_SCREENSHOT};DBUP_RUNNING_SCREENSHOT=${DBUP_WINDOWS_RUNNING_SCREENSHOT};DBUP_FAILED_SCREENSHOT=${DBUP_WINDOWS_FAILED_SCREENSHOT}")
