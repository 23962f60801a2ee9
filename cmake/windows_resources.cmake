# dbup_windows_resources(TARGET DESCRIPTION): gives a Windows executable the
# program's icon, its manifest (common controls 6, DPI awareness, run as the
# operator) and a version resource from the project version, with
# DESCRIPTION as the file description that Explorer shows.
set(DBUP_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/win32/resources)
cmake_path(NORMAL_PATH DBUP_RESOURCES_DIR)

function(dbup_windows_resources target description)
  set(DBUP_RC_NAME ${target})
  set(DBUP_RC_DESCRIPTION ${description})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${DBUP_RESOURCES_DIR}/program.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS
    ${DBUP_RESOURCES_DIR}/dbinstall.ico ${DBUP_RESOURCES_DIR}/program.manifest ${DBUP_RESOURCES_DIR}/resource_ids.h)
endfunction()
