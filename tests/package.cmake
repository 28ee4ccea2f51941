# The control as a package: installed into a staging prefix, used from there by a CMake project
# through find_package and by a one-file program through pkg-config; and its API reference.
set(TVD_CONSUMER_FLAGS "")
if(TVD_SANITIZE)
  # The sanitized library needs its runtime in every program that links it.
  set(TVD_CONSUMER_FLAGS "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
add_test(NAME package_consumer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run_consumer.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 ${CMAKE_BINARY_DIR}/consumer-check ${CMAKE_CXX_COMPILER} "${TVD_CONSUMER_FLAGS}")
# cmake --install writes its manifest into the build tree: one install at a time.
set_tests_properties(package_consumer install_tree PROPERTIES RESOURCE_LOCK build_tree_install)
set_tests_properties(package_consumer PROPERTIES TIMEOUT 300)

# The API reference builds without a warning: every public class, member and enum is documented.
add_test(NAME docs COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target docs)
set_tests_properties(docs PROPERTIES TIMEOUT 120)
# Doxygen here does not check enumerators; this does.
add_test(NAME enum_docs COMMAND ${CMAKE_COMMAND} -DPUBLIC_DIR=${PROJECT_SOURCE_DIR}/include/OndoTreeView -P
                                ${CMAKE_CURRENT_SOURCE_DIR}/enum_docs.cmake)
