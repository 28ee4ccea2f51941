# The file browser example, run offscreen on a folder tree made here: the shown folder and the one
# opened are read, and no other (neither a closed sibling nor a subfolder of the opened one), with
# its own reader and through QFileSystemModel alike.
# Usage: cmake -DBIN=<filebrowser> -DWORK=<scratch folder> -P check_filebrowser.cmake

set(root "${WORK}/filebrowser-tree")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}/opened/inner" "${root}/closed/deeper")
file(WRITE "${root}/opened/notes.txt" "")
file(WRITE "${root}/closed/deeper/hidden.txt" "")
file(WRITE "${root}/readme.md" "")

set(failures "")
foreach(mode "" "--qt-model")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                          "${BIN}" ${mode} --trace --open opened --quit "${root}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(want "read ${root}\nread ${root}/opened\n")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
    set(failures "${failures}\n  filebrowser ${mode}: exit code ${rc}\n    read:\n${out}\n    wanted:\n${want}    stderr: ${err}")
  else()
    message(STATUS "ok: filebrowser ${mode}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")
if(failures)
  message(FATAL_ERROR "The file browser read other folders than it opened:${failures}")
endif()
