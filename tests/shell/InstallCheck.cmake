# Installs the build into PREFIX and checks the installed form: the program, its bundle
# folder beside it, the desktop entry and the icon; then runs the installed program, which
# must find its bundle without NVL_RESOURCES.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(path
    bin/norvale
    share/norvale/Library.sqlite
    share/norvale/Info.json
    share/norvale/Copy.json
    share/norvale/Reader.css
    share/applications/${IDENTIFIER}.desktop
    share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/${IDENTIFIER}.desktop" entry)
foreach(line "Exec=norvale" "Icon=${IDENTIFIER}" "Type=Application")
  string(FIND "${entry}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()

# Run from elsewhere, with no bundle named in the environment. The installed Info.json
# gets a name of its own, so that the answer shows which bundle was read (the build tree's
# folder is the program's last resort).
file(READ "${PREFIX}/share/norvale/Info.json" info)
string(REPLACE "\"CFBundleDisplayName\": \"Norvale\"" "\"CFBundleDisplayName\": \"Installed Norvale\"" info "${info}")
file(WRITE "${PREFIX}/share/norvale/Info.json" "${info}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=NVL_RESOURCES QT_QPA_PLATFORM=offscreen
    "${PREFIX}/bin/norvale" --version
  WORKING_DIRECTORY "${PREFIX}"
  RESULT_VARIABLE ran OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT ran EQUAL 0 OR NOT output MATCHES "^Installed Norvale [0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9]+\\)")
  message(FATAL_ERROR "the installed norvale did not find its bundle (${ran}): ${output}${errors}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
