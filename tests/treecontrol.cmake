# Tests of the tree-view control and the image-list control.
tvd_add_test(tst_treenodes SOURCES tst_treenodes.cpp treetestaccess.cpp LIBS treecontrol)
tvd_add_test(tst_treebinding SOURCES tst_treebinding.cpp LIBS treecontrol)
tvd_add_test(tst_treeview SOURCES tst_treeview.cpp treetestaccess.cpp LIBS treecontrol)
tvd_add_test(tst_treegallery SOURCES tst_treegallery.cpp LIBS treecontrol)
tvd_add_test(tst_treefeatures SOURCES tst_treefeatures.cpp LIBS treecontrol)
tvd_add_test(tst_imagelistcontrol SOURCES tst_imagelistcontrol.cpp LIBS treecontrol)

# The control for every user: keyboard access, high-density screens, dark palettes.
tvd_add_test(tst_treeaccess_keys SOURCES tst_treeaccess_keys.cpp LIBS treecontrol)
tvd_add_test(tst_treedpi SOURCES tst_treedpi.cpp treetestaccess.cpp LIBS treecontrol)
tvd_add_test(tst_treetheme SOURCES tst_treetheme.cpp LIBS treecontrol)

# Accessibility is live only through the platform's bridge: these run on a virtual X server with
# an accessibility bus (a11y/with_a11y_bus.sh), alone, since one bus per test keeps them apart.
# tst_treeaccess reads the interfaces in-process; treeaccess_atspi reads a test window through
# AT-SPI as a screen reader does (a11y/tree_atspi.py, Debian's python3 with python3-pyatspi).
# In a sanitizer build, strict string checks would stop the X11 platform inside libxkbcommon-x11
# (a buffer handed to strndup without a NUL); the later option wins.
tvd_add_test(tst_treeaccess SOURCES tst_treeaccess.cpp treetestaccess.cpp LIBS treecontrol
             WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/a11y/with_a11y_bus.sh SERIAL)
add_executable(treeaccess_window a11y/treeaccess_window.cpp)
target_link_libraries(treeaccess_window PRIVATE treecontrol OndoTreeView::OndoTreeView)
set_target_properties(treeaccess_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME treeaccess_atspi
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y/run_atspi_test.sh $<TARGET_FILE:treeaccess_window>)
set_tests_properties(treeaccess_atspi PROPERTIES RUN_SERIAL TRUE TIMEOUT 300 ENVIRONMENT "${TVD_TEST_LANG}")
set_tests_properties(tst_treeaccess treeaccess_atspi PROPERTIES ENVIRONMENT_MODIFICATION
                     "ASAN_OPTIONS=string_append::strict_string_checks=0;${TVD_TEST_LANG_UNSET}")
