# Checks of the sources themselves. They read the same files whatever the build, so only the plain
# tree runs them; the sanitizer tree would repeat them word for word.
if(NOT TVD_SANITIZE)
  # Every tracked C++ file is as clang-format 14 leaves it (the version scripts/deps pins).
  add_test(NAME format_check COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/format_check.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(format_check PROPERTIES TIMEOUT 120)

  # clang-tidy 14 with the top .clang-tidy over the core's sources, as this tree compiles them: any
  # warning fails. Two files at a time, which takes about 100 s; CTest counts both cores.
  add_test(NAME tidy_core COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tidy_core.sh --jobs 2 ${CMAKE_BINARY_DIR})
  set_tests_properties(tidy_core PROPERTIES TIMEOUT 600 PROCESSORS 2)

  # scripts/pre-commit and scripts/commit-msg, installed as git hooks in a scratch repository, take
  # and refuse commits by what is staged and by the message's subject.
  add_test(NAME git_hooks COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/hooks_check.sh ${CMAKE_BINARY_DIR}/hooks-check)
  set_tests_properties(git_hooks PROPERTIES TIMEOUT 120)

  # scripts/bench_compare.py's verdicts on synthetic runs, and scripts/bench-compare's refusal of bad
  # arguments; nothing is built and no benchmark runs.
  add_test(NAME bench_compare COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/bench_compare_test.sh ${CMAKE_BINARY_DIR}/bench-compare-check)
  set_tests_properties(bench_compare PROPERTIES TIMEOUT 60)
endif()
