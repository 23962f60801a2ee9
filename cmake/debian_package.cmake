# The command line for a Linux control node: `cmake --install` puts dbupgrade
# in bin and the rollout playbook in share/dbupgrade/ansible; `cpack` (from
# the build directory) makes dbupgrade_<version>_amd64.deb of the same files.
#   apt install ./dbupgrade_<version>_amd64.deb

include(GNUInstallDirs)
install(TARGETS dbupgrade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/deploy/ansible/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dbupgrade/ansible)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dbupgrade)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dbupgrade)
set(CPACK_PACKAGE_CONTACT "db_upgrade_pos maintainers <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Upgrades a store's POS database on SQL Server and rebuilds its procedures")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries it links (C++ runtime, unixODBC) from dpkg-shlibdeps;
# the ODBC tools that register drivers and FreeTDS's driver, which it loads
# by name at run time, declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc, tdsodbc")
set(CPACK_STRIP_FILES ON)
include(CPack)
