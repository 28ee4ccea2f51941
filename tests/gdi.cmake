# Tests of this subsystem are added here.
tvd_add_test(tst_gdi SOURCES tst_gdi.cpp LIBS platform_gdi)
tvd_add_test(tst_shellns SOURCES tst_shellns.cpp LIBS platform_shellns)
tvd_add_test(tst_sysimagelist SOURCES tst_sysimagelist.cpp LIBS sysimagelist)
