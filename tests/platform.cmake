# Tests of this subsystem are added here.
tvd_add_test(tst_forms SOURCES tst_forms.cpp LIBS platform_forms)
tvd_add_test(tst_controls SOURCES tst_controls.cpp LIBS platform_controls)
tvd_add_test(tst_dialogs SOURCES tst_dialogs.cpp LIBS platform_controls)
tvd_add_test(tst_translations SOURCES tst_translations.cpp LIBS platform_dialogs)
tvd_add_test(tst_keycodes SOURCES tst_keycodes.cpp LIBS platform_controls)
