# Checks one shipped Windows program, in script mode:
#   cmake -DOBJDUMP=... -DWINDRES=... -DVERSION=x.y.z -DPROGRAM=file.exe -P check_windows_program.cmake
# It may import only DLLs that every Windows has: a store computer has no
# MinGW runtime DLLs. And it carries the icon, the manifest (run as the
# operator, common controls 6) and a version resource of this version.

cmake_minimum_required(VERSION 3.25)

# Lower case; the import table spells them as the linker found them.
set(system_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll odbc32.dll ole32.dll
  oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM}: no import table found")
endif()
set(foreign)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that Windows does not have: ${foreign}")
endif()

execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${PROGRAM}")
endif()
string(REPLACE "." ", " version_numbers "${VERSION}")
foreach(expected
    "RT_GROUP_ICON"
    "RT_MANIFEST"
    "level=\"\"asInvoker\"\""
    "Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0"
    "FILEVERSION ${version_numbers}, 0"
    "VALUE \"FileVersion\", \"${VERSION}\"")
  string(FIND "${resources}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}: no ${expected} among its resources")
  endif()
endforeach()
message(STATUS "${PROGRAM}: system DLLs only (${imports}); icon, manifest and version ${VERSION}")
