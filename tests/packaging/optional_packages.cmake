# Configures the project with one optional package hidden at a time (CMAKE_DISABLE_FIND_PACKAGE_<NAME>,
# as on a machine without its Debian package). Without TVD_REQUIRE_ALL the configure succeeds and
# its feature summary lists the package among the missing RECOMMENDED packages, with what it is for and
# the Debian package that brings it; with TVD_REQUIRE_ALL the configure fails, listing it among the
# missing REQUIRED packages.
# Usage: cmake -DSOURCE_DIR=<source tree> -DWORK=<scratch folder> -P optional_packages.cmake

foreach(var SOURCE_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "optional_packages: ${var} is not set")
  endif()
endforeach()

# Each case: the package find_package looks for, and the Debian package the summary must name.
set(cases "Qt6UiPlugin|qt6-tools-dev" "Doxygen|doxygen" "QHelpGenerator|qt6-documentation-tools")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 package)
  list(GET case 1 deb)
  foreach(require OFF ON)
    set(tree "${WORK}/${package}-${require}")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${tree}" -G Ninja -DBUILD_TESTING=OFF
                            -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON -DTVD_REQUIRE_ALL=${require}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(log "${out}${err}")
    if(require)
      set(heading "The following REQUIRED packages have not been found:")
      if(rc EQUAL 0)
        list(APPEND failures "without ${package}, TVD_REQUIRE_ALL=ON configured all the same")
      endif()
    else()
      set(heading "The following RECOMMENDED packages have not been found:")
      if(NOT rc EQUAL 0)
        list(APPEND failures "without ${package}, the configure failed (${rc}):\n${log}")
      endif()
    endif()
    # The summary's section from its heading to the next message; the package's entry is its name and
    # a second line that ends with its Debian package.
    string(FIND "${log}" "${heading}" at)
    set(section "")
    if(at GREATER -1)
      string(SUBSTRING "${log}" ${at} -1 section)
      string(FIND "${section}" "\n-- " end)
      if(end GREATER -1)
        string(SUBSTRING "${section}" 0 ${end} section)
      endif()
    endif()
    if(NOT section MATCHES "\n \\* ${package}[^\n]*\n[^\n]*\\(Debian package ${deb}\\)")
      list(APPEND failures "TVD_REQUIRE_ALL=${require}: the summary does not list ${package} under '${heading}' with the Debian package ${deb}:\n${log}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases n)
message(STATUS "${n} optional features: each named with its Debian package when missing, each fatal under TVD_REQUIRE_ALL")
