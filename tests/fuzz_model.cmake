# The model adapter's fuzzer (tests/fuzz/tst_fuzzmodel.cpp). CTest runs a few seeds of a bounded
# length, the same ones each time so that a failure replays; longer and random runs are started by
# hand with FUZZ_SEED, FUZZ_SEEDS and FUZZ_OPS (see the test's source).
tvd_add_test(tst_fuzzmodel
             SOURCES fuzz/tst_fuzzmodel.cpp fuzz/modelfuzzer.cpp fuzz/modelfuzzer_ops.cpp
                     fuzz/modelfuzzer_hostile.cpp fuzz/modelfuzzer_checks.cpp fuzz/modelfuzzer.h
                     fuzz/lyingmodel.cpp fuzz/lyingmodel.h hostilemodel.h
             LIBS Qt6::Widgets)
target_include_directories(tst_fuzzmodel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set_property(TEST tst_fuzzmodel APPEND PROPERTY ENVIRONMENT FUZZ_SEED=1 FUZZ_SEEDS=16 FUZZ_OPS=5000)
