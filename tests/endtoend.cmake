# End-to-end tests: the real program in a virtual X server with a window manager (each script
# starts its own session through scripts/xsession), driven with xdotool and wmctrl as a person
# would. Screenshots and logs go to build/e2e/<test>/. The tools come from scripts/deps; a missing
# one fails the test.
if(TARGET treeview-demo)
  foreach(script startup_close new_window context_menu keyboard_menu scale_two)
    add_test(NAME e2e_${script}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.sh $<TARGET_FILE:treeview-demo>
                     ${CMAKE_BINARY_DIR}/e2e/${script})
    # The program runs on X11 here, whatever platform the unit tests use, and in English. Alone,
    # since a loaded machine slows the window manager down; display numbers no longer collide.
    # In a sanitizer build, strict string checks would stop the program inside libxkbcommon-x11,
    # which hands strndup a buffer that is not NUL-terminated; the later option wins.
    set_tests_properties(e2e_${script} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;${TVD_TEST_LANG}" TIMEOUT 300
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0;${TVD_TEST_LANG_UNSET}"
                         RUN_SERIAL TRUE LABELS e2e)
  endforeach()
endif()

# The program's ends where the display is missing or goes away: the first runs with no display at
# all, the second kills its session's X server under the program, with the windows up and with the
# modal input box open.
if(TARGET treeview-demo)
  add_test(NAME e2e_no_display COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_display.sh $<TARGET_FILE:treeview-demo>)
  set_tests_properties(e2e_no_display PROPERTIES TIMEOUT 60 ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:")
  foreach(mode windows input-box)
    add_test(NAME e2e_lost_display_${mode}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/lost_display.sh $<TARGET_FILE:treeview-demo>
                     ${CMAKE_BINARY_DIR}/e2e/lost_display_${mode} ${mode})
    # The program picks X11 itself. As above, strict string checks would stop it inside
    # libxkbcommon-x11 in a sanitizer build.
    set_tests_properties(e2e_lost_display_${mode} PROPERTIES TIMEOUT 120 LABELS e2e
                         ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:;ASAN_OPTIONS=string_append::strict_string_checks=0")
  endforeach()
endif()
