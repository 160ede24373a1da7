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

# A file compiled in a group is an included file to the compiler, which then warns about
# the types of its anonymous namespace as if they were in a header.
function(nvl_group_compile_options target size)
  if(size GREATER 1)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# nvl_library(name SOURCES ... LINKS ...): one static library per source folder.
function(nvl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  nvl_source_groups(${name} ${NVL_LIBRARY_GROUP_SIZE} sources ${ARG_SOURCES})
  add_library(${name} STATIC ${sources})
  nvl_group_compile_options(${name} ${NVL_LIBRARY_GROUP_SIZE})
  # Sources include each other by folder: "library/Language.h", "platform/Json.h".
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/..")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  nvl_target_defaults(${name})
endfunction()

# nvl_source_groups(name size out sources...): the sources to compile for a target, with
# its .cpp files taken a few (size) to one translation unit. Most of a file's compile time
# goes to the Qt headers, which a group reads once. A group file includes its sources by
# paths relative to itself, so the compiler cache sees the same text in every clone of the
# tree. Files that include their own moc output stay alone, and headers pass through for
# the moc. Files of one group share their anonymous namespace: file-local names must
# differ between the files of one target (the compiler reports a clash as a redefinition).
function(nvl_source_groups name size out)
  set(result)
  set(group)
  set(count 0)
  set(index 0)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/groups")
  macro(nvl_write_source_group)
    file(CONFIGURE OUTPUT "${folder}/${name}_${index}.cpp" CONTENT "${group}")
    list(APPEND result "${folder}/${name}_${index}.cpp")
    math(EXPR index "${index} + 1")
    set(group)
    set(count 0)
  endmacro()
  foreach(source IN LISTS ARGN)
    set(own_moc)
    if(source MATCHES "\\.cpp$")
      file(STRINGS "${source}" own_moc REGEX "^#include \".*\\.moc\"")
    endif()
    if(NOT source MATCHES "\\.cpp$" OR own_moc OR size LESS_EQUAL 1)
      list(APPEND result "${source}")
      continue()
    endif()
    file(RELATIVE_PATH relative "${folder}" "${source}")
    string(APPEND group "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      nvl_write_source_group()
    endif()
  endforeach()
  if(count GREATER 0)
    nvl_write_source_group()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
