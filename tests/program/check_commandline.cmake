# The program's command line, run as a user would in a terminal without a display: --help and
# --version answer and exit 0, Qt's own options are taken (their values too), anything else is
# refused on standard error with exit code 2, and Qt's options still reach Qt.
# Usage: cmake -DBIN=<treeview-demo> -DVERSION=<project version> -P check_commandline.cmake

set(failures "")
# check(ARGS EXIT_CODE STDOUT_REGEX STDERR_REGEX): ARGS is a ;-list; an empty regex wants no output.
function(check args want_rc want_out want_err)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          --unset=QT_QPA_PLATFORM "${BIN}" ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(what "treeview-demo ${args}")
  if(want_rc STREQUAL "failure")
    if(rc EQUAL 0)
      set(bad "exit code 0, not a failure")
    endif()
  elseif(NOT (rc STREQUAL want_rc))
    set(bad "exit code ${rc}, not ${want_rc}")
  endif()
  foreach(stream out err)
    set(want "${want_${stream}}")
    if(want STREQUAL "")
      if(NOT (${stream} STREQUAL ""))
        set(bad "${bad} std${stream} not empty")
      endif()
    elseif(NOT (${stream} MATCHES "${want}"))
      set(bad "${bad} std${stream} does not match '${want}'")
    endif()
  endforeach()
  if(bad)
    set(failures "${failures}\n  ${what}: ${bad}\n    stdout: ${out}\n    stderr: ${err}" PARENT_SCOPE)
  else()
    message(STATUS "ok: ${what}")
  endif()
endfunction()

set(usage "^Usage: treeview-demo \\[options\\]\n")
check("--help" 0 "${usage}.*--version" "")
check("-h" 0 "${usage}" "")
check("--help-all" 0 "${usage}.*Qt's options:.*-platform <value>" "")
check("--version" 0 "^treeview-demo ${VERSION}\n$" "")
check("-v" 0 "^treeview-demo ${VERSION}\n$" "")
# Qt's options in the forms Qt takes them, before --version: none is refused.
check("-style;fusion;--version" 0 "^treeview-demo ${VERSION}\n$" "")
check("-style=fusion;-reverse;--version" 0 "^treeview-demo ${VERSION}\n$" "")
check("--platform=offscreen;-display;:99;-geometry;640x480+0+0;--version" 0 "^treeview-demo ${VERSION}\n$" "")
check("--bogus" 2 "" "^treeview-demo: Unknown option 'bogus'.\nTry 'treeview-demo --help'")
check("-bogus;--version" 2 "" "Unknown option 'bogus'")
check("stray" 2 "" "^treeview-demo: The program takes no arguments: 'stray'")
check("-style" 2 "" "Missing value after '-style'")
# The option reaches Qt, which cannot find that platform and ends the program.
check("-platform;no-such-platform" failure "" "no-such-platform")

if(failures)
  message(FATAL_ERROR "The command line is wrong:${failures}")
endif()
