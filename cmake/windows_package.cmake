# The Windows zip, db_upgrade_pos-<version>-win64.zip or -win32.zip: the
# shipped programs and the operator's note. The same list names the programs
# whose imports and resources tests/win32 checks.
#   cpack --preset windows-cross        (or scripts/package-windows.sh for both)

# Targets of the programs that the zip ships. Adding a program is adding its
# target here.
set(dbup_shipped_programs db_upgrade_pos dbupgrade)

math(EXPR DBUP_WINDOWS_WIDTH "${CMAKE_SIZEOF_VOID_P} * 8")

install(TARGETS ${dbup_shipped_programs} RUNTIME DESTINATION .)
# The note starts with a byte order mark and gets CR LF line ends, so that
# Notepad reads it as UTF-8 on every Windows, whatever its code page.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME db_upgrade_pos)
set(CPACK_PACKAGE_FILE_NAME db_upgrade_pos-${PROJECT_VERSION}-win${DBUP_WINDOWS_WIDTH})
set(CPACK_STRIP_FILES ON)
include(CPack)
