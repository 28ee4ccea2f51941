# tvd_add_library(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...]): one static library per
# folder of src/. Every library sees the others through paths from src/ ("platform/forms/forms.h"),
# and passes on the libraries its headers need (PUBLIC).
function(tvd_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${TVD_SRC})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()
