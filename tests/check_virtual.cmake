# The example of computed rows, run offscreen: opened down to an hour, it shows that hour's seconds
# with the first one selected and in view, and has as many rows open as the branches down to it
# hold (three years, twelve months, the month's days, 24 hours, 3600 seconds), whatever the time
# zone makes of that hour. An hour outside the three years, or no hour, is refused.
# Usage: cmake -DBIN=<virtual-example> -P check_virtual.cmake
cmake_policy(SET CMP0007 NEW) # the refused hour's case has empty fields

# Each case: the hour opened, the exit code, the rows open, the selected second.
set(cases
    "2025-06-15T13|0|3669|2025-06-15 13:00:00"
    "2024-02-29T23|0|3668|2024-02-29 23:00:00"
    "2026-12-31T23|0|3670|2026-12-31 23:00:00"
    "2025-03-30T02|0|3670|2025-03-30 02:00:00"
    "2027-01-01T00|2||"
    "2025-06-15T24|2||")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 hour)
  list(GET fields 1 want_rc)
  list(GET fields 2 want_rows)
  list(GET fields 3 want_selected)
  # In a zone whose clocks skip 02:00 to 03:00 on 2025-03-30: the example's seconds are the
  # calendar's, not the zone's.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin "${BIN}" --open ${hour} --quit
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(ok TRUE)
  if(NOT rc EQUAL want_rc)
    set(ok FALSE)
  elseif(want_rc EQUAL 0)
    string(FIND "\n${out}" "\n${want_selected}\n" shown_at)
    string(FIND "${out}" "virtual-example: ${want_rows} rows open, selected \"${want_selected}\"\n" summary_at)
    if(shown_at EQUAL -1 OR summary_at EQUAL -1)
      set(ok FALSE)
    endif()
  endif()
  if(ok)
    message(STATUS "ok: virtual-example --open ${hour}")
  else()
    set(failures "${failures}\n  --open ${hour}: exit code ${rc} (wanted ${want_rc}), wanted ${want_rows} rows open and \"${want_selected}\" shown\n${out}\n  stderr: ${err}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The example of computed rows did not show what it opened:${failures}")
endif()
