# Finds Qt's help generator, which turns the API reference's help project (.qhp) into the compressed
# help file (.qch) that Qt Assistant and Qt Creator show. Debian installs it into Qt's libexec folder,
# outside PATH, so that folder is searched first.
# Defines QHelpGenerator_FOUND, QHelpGenerator_EXECUTABLE and the target QHelpGenerator::qhelpgenerator.
find_program(QHelpGenerator_EXECUTABLE NAMES qhelpgenerator qhelpgenerator-qt6
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QHelpGenerator REQUIRED_VARS QHelpGenerator_EXECUTABLE)
if(QHelpGenerator_FOUND AND NOT TARGET QHelpGenerator::qhelpgenerator)
  add_executable(QHelpGenerator::qhelpgenerator IMPORTED)
  set_target_properties(QHelpGenerator::qhelpgenerator PROPERTIES IMPORTED_LOCATION "${QHelpGenerator_EXECUTABLE}")
endif()
mark_as_advanced(QHelpGenerator_EXECUTABLE)
