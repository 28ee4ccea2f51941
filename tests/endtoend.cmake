# End-to-end tests: the real program in a virtual X server with a window manager, driven with
# xdotool and wmctrl as a person would. Skipped where the tools are missing. Screenshots and logs
# go to build/e2e/<test>/.
find_program(TVD_XVFB_RUN xvfb-run)
find_program(TVD_OPENBOX openbox)
find_program(TVD_XDOTOOL xdotool)
find_program(TVD_WMCTRL wmctrl)
find_program(TVD_IMPORT import)
if(TARGET treeview-demo AND TVD_XVFB_RUN AND TVD_OPENBOX AND TVD_XDOTOOL AND TVD_WMCTRL AND TVD_IMPORT)
  foreach(script startup_close new_window context_menu)
    add_test(NAME e2e_${script}
             COMMAND ${TVD_XVFB_RUN} -a -s "-screen 0 1600x1000x24"
                     bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.sh $<TARGET_FILE:treeview-demo>
                     ${CMAKE_BINARY_DIR}/e2e/${script})
    # The program runs on X11 here, whatever platform the unit tests use. Alone, since xvfb-run
    # picks its display number racily and a loaded machine slows the window manager down.
    # In a sanitizer build, strict string checks would stop the program inside libxkbcommon-x11,
    # which hands strndup a buffer that is not NUL-terminated; the later option wins.
    set_tests_properties(e2e_${script} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0"
                         RUN_SERIAL TRUE LABELS e2e)
  endforeach()
endif()
