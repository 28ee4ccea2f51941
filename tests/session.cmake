# The program proven as a whole: installing it, and (added below as they arrive) the end-to-end
# session on a real X server, the screen-reader run and the random-input soak.

# cmake --install into a temporary staging folder puts the binary, the desktop entry and the icons
# in their usual places.
add_test(NAME install_tree
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/install-check
                 -P ${CMAKE_SOURCE_DIR}/packaging/check_install.cmake)
set_tests_properties(install_tree PROPERTIES TIMEOUT 120)

# Random but seeded user input across two main windows, checked after every step. SOAK_SEED
# replays a run; SOAK_STEPS lengthens it.
tvd_add_test(tst_soak SOURCES soak/tst_soak.cpp binding/treetestaccess.cpp LIBS shell)

# The end-to-end session: the real binary on a virtual X server with a window manager, driven by
# mouse, keyboard and window manager only. Screenshots of its main steps land in session/.
add_test(NAME session COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/session/run_session.sh $<TARGET_FILE:treeview-demo>
                              ${CMAKE_BINARY_DIR}/session)
set_tests_properties(session PROPERTIES RUN_SERIAL TRUE TIMEOUT 300 ENVIRONMENT "${TVD_TEST_LANG}"
                     ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}")

# A screen reader reads the program: an AT-SPI client in a private D-Bus session reads the trees'
# top nodes and the events log, and presses Clear through its action interface.
add_test(NAME a11y_program
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y_program/run_read_program.sh $<TARGET_FILE:treeview-demo>)
set_tests_properties(a11y_program PROPERTIES RUN_SERIAL TRUE TIMEOUT 300 ENVIRONMENT "${TVD_TEST_LANG}"
                     ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}")

# The program natively on Wayland: a headless Weston and no X display; an AT-SPI client sees both
# windows, presses "&New..." through its action and sees the third, and standard error stays empty.
add_test(NAME wayland_program
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y_program/run_wayland.sh $<TARGET_FILE:treeview-demo>
                 ${CMAKE_BINARY_DIR}/wayland)
set_tests_properties(wayland_program PROPERTIES TIMEOUT 120)

# scripts/screenshot-session, as scripts/run uses it without a display: a screenshot of the program
# with its trees filled, or a failure said out loud.
add_test(NAME screenshot_session
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/screenshot-session $<TARGET_FILE:treeview-demo>
                 ${CMAKE_BINARY_DIR}/screenshot-check/screenshot.png)
set_tests_properties(screenshot_session PROPERTIES RUN_SERIAL TRUE TIMEOUT 300 ENVIRONMENT "${TVD_TEST_LANG}"
                     ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}"
                     PASS_REGULAR_EXPRESSION "Screenshot saved to .*/screenshot-check/screenshot.png")

# The X-session helper: a display of its own for each of several sessions started at once, and a
# loud failure when the program or the X server does not come up.
add_test(NAME xsession
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/xsession_checks.sh ${CMAKE_BINARY_DIR}/xsession-check)
set_tests_properties(xsession PROPERTIES TIMEOUT 120)
