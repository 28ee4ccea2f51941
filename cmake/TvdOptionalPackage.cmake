# tvd_optional_package(NAME PURPOSE text [DESCRIPTION text] [FIND find_package arguments...]): looks
# for a package that an optional feature of the build needs and lists it in feature_summary() with what
# it is for, what is lost without it and the Debian package that brings it (in PURPOSE). It is
# RECOMMENDED, or REQUIRED under TVD_REQUIRE_ALL, where a missing one fails the configure.
macro(tvd_optional_package name)
  cmake_parse_arguments(_tvd_opt "" "PURPOSE;DESCRIPTION" "FIND" ${ARGN})
  find_package(${name} ${_tvd_opt_FIND})
  # A package hidden with CMAKE_DISABLE_FIND_PACKAGE_<NAME> is never looked for, and find_package
  # then lists it nowhere: it is listed as missing here, so that the summary names it all the same.
  if(NOT ${name}_FOUND)
    set_property(GLOBAL APPEND PROPERTY PACKAGES_NOT_FOUND ${name})
  endif()
  set_package_properties(${name} PROPERTIES TYPE ${TVD_OPTIONAL_TYPE} PURPOSE "${_tvd_opt_PURPOSE}")
  if(_tvd_opt_DESCRIPTION)
    set_package_properties(${name} PROPERTIES DESCRIPTION "${_tvd_opt_DESCRIPTION}")
  endif()
endmacro()
