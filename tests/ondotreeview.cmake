# Tests of the tree-view control's core, which link the core and Qt and nothing of the program.
tvd_add_test(tst_treelayout SOURCES tst_treelayout.cpp LIBS ondotreeview)
tvd_add_test(tst_corecolours SOURCES tst_corecolours.cpp LIBS ondotreeview)
tvd_add_test(tst_corenode SOURCES tst_corenode.cpp LIBS ondotreeview)
tvd_add_test(tst_coreimages SOURCES tst_coreimages.cpp LIBS ondotreeview)
tvd_add_test(tst_coretreeview SOURCES tst_coretreeview.cpp LIBS ondotreeview)
tvd_add_test(tst_coreondemand SOURCES tst_coreondemand.cpp LIBS ondotreeview)
tvd_add_test(tst_modeladapter SOURCES tst_modeladapter.cpp hostilemodel.h LIBS ondotreeview)

# The core's sources include nothing outside the core and Qt, and their includes form no cycle.
add_test(NAME core_include_graph
         COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${TVD_SRC}/ondotreeview -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/core_include_graph.cmake)
