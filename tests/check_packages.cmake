# The package selection example, run offscreen step by step as its command line allows: a checked
# group counts its packages, a filter keeps the path to each matching package, find steps through
# matches in collapsed groups, and an emptied filter gives back the expansion from before.
# Usage: cmake -DBIN=<packages-example> -P check_packages.cmake

# Each case: the arguments (separated by commas), the exit code, what the example prints.
set(cases
    "--check,Games,--quit|0|10 rows shown, 281 of 2979 packages checked (5333284 KiB), current \"\""
    "--check,Games,--filter,zephyrarc,--find,zephyrarc,--find,zephyrarc,--quit|0|23 rows shown, 281 of 2979 packages checked (5333284 KiB), current \"zephyrarc-tools22\""
    "--find,zephyrarc-qt13,--filter,zephyr,--clear-filter,--quit|0|75 rows shown, 0 of 2979 packages checked (0 KiB), current \"zephyrarc-qt13\""
    "--find,no such package,--quit|1|10 rows shown, 0 of 2979 packages checked (0 KiB), current \"\"")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 arguments)
  list(GET fields 1 want_rc)
  list(GET fields 2 want)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${BIN}" ${arguments}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(FIND "${out}" "packages-example: ${want}\n" at)
  if(rc EQUAL want_rc AND NOT at EQUAL -1)
    message(STATUS "ok: packages-example ${arguments}")
  else()
    set(failures "${failures}\n  ${arguments}: exit code ${rc} (wanted ${want_rc}), printed\n${out}  wanted\n  ${want}\n  stderr: ${err}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The package selection example did not do what its steps asked:${failures}")
endif()
