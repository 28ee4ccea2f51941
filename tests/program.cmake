# Tests of the program's own code: the shell, the events window and tree event reporting, the
# demonstration trees and the node context menu.
tvd_add_test(tst_eventlog SOURCES tst_eventlog.cpp LIBS eventlog platform_controls)
tvd_add_test(tst_shell SOURCES tst_shell.cpp LIBS shell)
tvd_add_test(tst_eventlog_reporter SOURCES tst_eventlog_reporter.cpp LIBS shell)
tvd_add_test(tst_contextmenu SOURCES tst_contextmenu.cpp LIBS shell)
tvd_add_test(tst_demo SOURCES tst_demo.cpp LIBS shell)

# The program natively on Wayland: a headless Weston and no X display; an AT-SPI client sees both
# windows, presses "&New..." through its action and sees the third, and standard error stays empty.
add_test(NAME wayland_program
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y_program/run_wayland.sh $<TARGET_FILE:treeview-demo>
                 ${CMAKE_BINARY_DIR}/wayland)
set_tests_properties(wayland_program PROPERTIES TIMEOUT 120)
