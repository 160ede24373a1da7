# Common settings for every target of the project.
function(nvl_target_defaults target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(NVL_WARNINGS_AS_ERRORS)
    # GCC 12 reports false "maybe uninitialized" warnings through std::optional in
    # optimised builds; they stay visible but do not fail the build.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# nvl_library(name SOURCES ... LINKS ...): one static library per source folder.
function(nvl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Sources include each other by folder: "library/Language.h", "platform/Json.h".
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/..")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  nvl_target_defaults(${name})
endfunction()
