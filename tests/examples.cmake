# The examples, run as their users would, where this tree builds them (TVD_BUILD_EXAMPLES).
if(TARGET filebrowser)
  add_test(NAME filebrowser_reads_on_opening
           COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:filebrowser> -DWORK=${CMAKE_CURRENT_BINARY_DIR} -P
                   ${CMAKE_CURRENT_SOURCE_DIR}/check_filebrowser.cmake)
endif()
if(TARGET virtual-example)
  add_test(NAME virtual_example_opens_an_hour
           COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:virtual-example> -P ${CMAKE_CURRENT_SOURCE_DIR}/check_virtual.cmake)
endif()
if(TARGET packages-example)
  add_test(NAME packages_example_checks_filters_finds
           COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:packages-example> -P ${CMAKE_CURRENT_SOURCE_DIR}/check_packages.cmake)
endif()
