# Tests of the program's own code: the shell, the events window and tree event reporting, the
# demonstration trees and the node context menu.
tvd_add_test(tst_eventlog SOURCES tst_eventlog.cpp LIBS eventlog platform_controls)
tvd_add_test(tst_shell SOURCES tst_shell.cpp LIBS shell)
tvd_add_test(tst_eventlog_reporter SOURCES tst_eventlog_reporter.cpp LIBS shell)
# The log's mouse texts once more under German, where the decimal sign is a comma.
add_test(NAME tst_eventlog_reporter_de COMMAND tst_eventlog_reporter mouseTextsInUserLanguage)
set_tests_properties(tst_eventlog_reporter_de PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8"
                     ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}" TIMEOUT 300)
tvd_add_test(tst_contextmenu SOURCES tst_contextmenu.cpp LIBS shell)
tvd_add_test(tst_demo SOURCES tst_demo.cpp LIBS shell)
# A further main window opened and closed many times gives back everything it made; in the sanitizer
# build LeakSanitizer checks the cycles too.
tvd_add_test(tst_windowcycle SOURCES tst_windowcycle.cpp LIBS shell)
# The main window under Fusion with a light and a dark palette: captions, indicators and lines.
tvd_add_test(tst_nativelook SOURCES tst_nativelook.cpp LIBS shell)
tvd_add_test(tst_sysimagelist SOURCES tst_sysimagelist.cpp LIBS sysimagelist)

# The command line of the real binary, without a display.
add_test(NAME commandline
         COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:treeview-demo> -DVERSION=${PROJECT_VERSION}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_commandline.cmake)
set_tests_properties(commandline PROPERTIES TIMEOUT 120)

# The windows' first places, at scale factor 1 and at 2, where the design's places do not fit.
tvd_add_test(tst_placement SOURCES tst_placement.cpp LIBS shell)
add_test(NAME tst_placement_scale2 COMMAND tst_placement)
set_tests_properties(tst_placement_scale2 PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=2;${TVD_TEST_LANG}"
                     ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}" TIMEOUT 300)

# scripts/run builds the program and no test or benchmark.
add_test(NAME run_builds_program
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_builds_program.sh ${CMAKE_BINARY_DIR}/run-check)
set_tests_properties(run_builds_program PROPERTIES TIMEOUT 300)
# install_deps waits while another process holds a package-manager lock, naming it, and fails past
# its bound; with locks of its own and stand-ins for apt-get and sudo, so no root or network.
add_test(NAME install_deps_waits
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/install_deps_waits.sh ${CMAKE_BINARY_DIR}/install-deps-check)
set_tests_properties(install_deps_waits PROPERTIES TIMEOUT 120)
# A BUILD_TESTING=OFF tree builds the library, the program, the examples and the Designer plugin, and
# has no test or benchmark target.
add_test(NAME testing_off_targets
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/testing_off_targets.sh ${CMAKE_BINARY_DIR}/testing-off-check)
set_tests_properties(testing_off_targets PROPERTIES TIMEOUT 300)

# The program natively on Wayland: a headless Weston and no X display; an AT-SPI client sees both
# windows, presses "&New..." through its action and sees the third, and standard error stays empty.
add_test(NAME wayland_program
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y_program/run_wayland.sh $<TARGET_FILE:treeview-demo>
                 ${CMAKE_BINARY_DIR}/wayland)
set_tests_properties(wayland_program PROPERTIES TIMEOUT 120)
