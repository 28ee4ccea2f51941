# Checks of the sources themselves, and below them of the developer's scripts. The source checks
# read the same files whatever the build, so only the plain tree runs them; the sanitizer tree would
# repeat them word for word.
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

# The developer's scripts and the builds they drive, run as a developer runs them, in either tree.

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
