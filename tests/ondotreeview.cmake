# Tests of the tree-view control's core, which link the core and Qt and nothing of the program.
tvd_add_test(tst_treelayout SOURCES tst_treelayout.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corecolors SOURCES tst_corecolors.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corenode SOURCES tst_corenode.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_nodeslab SOURCES tst_nodeslab.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_coreimages SOURCES tst_coreimages.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_coretreeview SOURCES tst_coretreeview.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_coreindicators SOURCES tst_coreindicators.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_coreondemand SOURCES tst_coreondemand.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_modeladapter SOURCES tst_modeladapter.cpp hostilemodel.h LIBS Qt6::Widgets)
tvd_add_test(tst_corescrolling SOURCES tst_corescrolling.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corescrollbar SOURCES tst_corescrollbar.cpp LIBS Qt6::Widgets)
# The same at a device pixel ratio of 2.
add_test(NAME tst_corescrollbar_scale2 COMMAND tst_corescrollbar)
set_tests_properties(tst_corescrollbar_scale2 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}"
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;${TVD_TEST_LANG}")
tvd_add_test(tst_corerepaint SOURCES tst_corerepaint.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_coreeventorder SOURCES tst_coreeventorder.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corecalls SOURCES tst_corecalls.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corehandlers SOURCES tst_corehandlers.cpp LIBS Qt6::Widgets)
tvd_add_test(tst_corepaintcaches SOURCES tst_corepaintcaches.cpp LIBS Qt6::Widgets)
# The same at a device pixel ratio of 2.
add_test(NAME tst_corepaintcaches_scale2 COMMAND tst_corepaintcaches)
set_tests_properties(tst_corepaintcaches_scale2 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}"
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;${TVD_TEST_LANG}")

# The core's sources and public headers include nothing outside the core and Qt, a public header
# includes no private one, and their includes form no cycle.
add_test(NAME core_include_graph
         COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${TVD_SRC}/ondotreeview -DPUBLIC_DIR=${PROJECT_SOURCE_DIR}/include/OndoTreeView
                 -DGENERATED_DIR=${PROJECT_BINARY_DIR}/include
                 "-DOUTSIDE_DIRS=${TVD_SRC}|${PROJECT_SOURCE_DIR}/app|${PROJECT_SOURCE_DIR}/bench|${PROJECT_SOURCE_DIR}/examples|${PROJECT_SOURCE_DIR}/designer"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/core_include_graph.cmake)
tvd_add_test(tst_corertl SOURCES tst_corertl.cpp LIBS Qt6::Widgets)
# The same at a device pixel ratio of 2.
add_test(NAME tst_corertl_scale2 COMMAND tst_corertl)
set_tests_properties(tst_corertl_scale2 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${TVD_TEST_LANG_UNSET}"
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;${TVD_TEST_LANG}")
