# Checks of the sources themselves. They read the same files whatever the build, so only the plain
# tree runs them; the sanitizer tree would repeat them word for word.
if(NOT TVD_SANITIZE)
  # Every tracked C++ file is as clang-format 14 leaves it (the version scripts/deps pins).
  add_test(NAME format_check COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/format_check.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(format_check PROPERTIES TIMEOUT 120)
endif()
