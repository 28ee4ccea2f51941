# The control as a package: installed into a staging prefix, used from there by a CMake project
# through find_package, by a one-file program through pkg-config, and by the examples built from
# their installed sources. The Designer plugin and the API reference are tested with the core
# (core/CMakeLists.txt).
set(TVD_CONSUMER_FLAGS "")
if(TVD_SANITIZE)
  # The sanitized library needs its runtime in every program that links it.
  set(TVD_CONSUMER_FLAGS "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()

# One install into the staging prefix (TVD_STAGED), which the tests below use; nothing else is on their paths.
add_test(NAME package_stage COMMAND bash -c "rm -rf \"$1\" && cmake --install \"$2\" --prefix \"$1\" >/dev/null"
                                    package_stage ${TVD_STAGED} ${CMAKE_BINARY_DIR})
# cmake --install writes its manifest into the build tree: one install at a time.
set_tests_properties(package_stage install_tree PROPERTIES RESOURCE_LOCK build_tree_install)
set_tests_properties(package_stage PROPERTIES FIXTURES_SETUP staged_package TIMEOUT 120)

add_test(NAME package_consumer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run_consumer.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 ${TVD_STAGED} ${CMAKE_BINARY_DIR}/consumer-check ${CMAKE_CXX_COMPILER} "${TVD_CONSUMER_FLAGS}")
set_tests_properties(package_consumer PROPERTIES FIXTURES_REQUIRED staged_package TIMEOUT 300)

# Both examples from their installed sources, on a virtual X server with the window manager. A
# tick of the live log stays within 100 ms; the sanitizers slow every allocation several times, so
# their tree allows 1000 ms (its longest tick measured 314 ms on a loaded machine).
set(TVD_TICK_LIMIT_MS 100)
if(TVD_SANITIZE)
  set(TVD_TICK_LIMIT_MS 1000)
endif()
add_test(NAME package_examples
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/run_examples.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 ${TVD_STAGED} ${CMAKE_BINARY_DIR}/examples-check ${CMAKE_CXX_COMPILER} "${TVD_CONSUMER_FLAGS}"
                 ${TVD_TICK_LIMIT_MS})
set_tests_properties(package_examples PROPERTIES FIXTURES_REQUIRED staged_package TIMEOUT 600 RUN_SERIAL TRUE
                     LABELS e2e)

# The file browser from its installed sources: a folder read only when opened, with its own reader
# and through QFileSystemModel, and its files found by a screen reader once it opened the folder.
add_test(NAME package_filebrowser
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/run_filebrowser.sh ${PROJECT_SOURCE_DIR}
                 ${PROJECT_BINARY_DIR} ${TVD_STAGED} ${CMAKE_BINARY_DIR}/filebrowser-check ${CMAKE_CXX_COMPILER}
                 "${TVD_CONSUMER_FLAGS}")
set_tests_properties(package_filebrowser PROPERTIES FIXTURES_REQUIRED staged_package TIMEOUT 600 LABELS e2e)

# The packaging itself, checked once, in the normal tree: the sanitizer tree's build changes nothing
# in it. A configure without an optional feature says what is missing and fails under TVD_REQUIRE_ALL;
# the Debian packages build, pass lintian and serve an example against their files alone.
if(NOT TVD_SANITIZE)
  add_test(NAME optional_packages
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/optional-packages-check
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/optional_packages.cmake)
  set_tests_properties(optional_packages PROPERTIES TIMEOUT 300)
  # It builds the packages with as many jobs as there are cores, in well under the 10 minutes it
  # may take on two.
  add_test(NAME debian_packages
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian_packages.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/debian-check)
  set_tests_properties(debian_packages PROPERTIES TIMEOUT 900 LABELS package)
endif()
