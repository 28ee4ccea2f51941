# Tests of the tree-view control and the image-list control.
tvd_add_test(tst_treenodes SOURCES tst_treenodes.cpp LIBS treecontrol)
tvd_add_test(tst_treeview SOURCES tst_treeview.cpp LIBS treecontrol)
tvd_add_test(tst_treegallery SOURCES tst_treegallery.cpp LIBS treecontrol)
tvd_add_test(tst_treefeatures SOURCES tst_treefeatures.cpp LIBS treecontrol)
tvd_add_test(tst_imagelistcontrol SOURCES tst_imagelistcontrol.cpp LIBS treecontrol)
