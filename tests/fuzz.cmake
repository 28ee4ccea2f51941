# The tree view's fuzzer (tests/fuzz/): random operations over the whole public API and real input,
# with hostile handlers on every signal, against a reference record of the tree. The registered run
# is bounded and uses fixed seeds, so it is the same on every machine; scripts/soak --tree runs it
# long with fresh seeds.
tvd_add_test(tst_fuzztree
             SOURCES fuzz/tst_fuzztree.cpp fuzz/treefuzzer.cpp fuzz/treefuzzer_handlers.cpp fuzz/treefuzzer_ops.cpp
                     fuzz/treefuzzer_input.cpp
                     fuzz/treefuzzer_checks.cpp
                     fuzz/treefuzzer_calls.cpp
                     fuzz/virtualfuzzer.cpp
                     fuzz/referencetree.cpp
                     fuzz/referenceselection.cpp
                     fuzz/referencechecks.cpp
                     fuzz/treefuzzer_selection.cpp
                     fuzz/treefuzzer_checkstates.cpp
                     fuzz/fuzzdice.cpp
                     fuzz/fuzzinput.cpp
                     fuzz/fuzztrail.cpp
                     fuzz/treefuzzer_state.cpp
                     fuzz/treefuzzer_find.cpp
                     fuzz/treefuzzer_filter.cpp
             LIBS Qt6::Widgets)
set_property(TEST tst_fuzztree APPEND PROPERTY ENVIRONMENT "FUZZ_SEED=1;FUZZ_SEEDS=3;FUZZ_OPS=5000")
