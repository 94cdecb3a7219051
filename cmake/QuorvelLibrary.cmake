# One static library per folder. Engine libraries may link Qt Core at most
# (QT_CORE: the store's change notification is a QObject); only the ui
# libraries link Gui and Widgets, so a widget leaking into the engine fails
# to build.
function(quorvel_library name)
  cmake_parse_arguments(ARG "UI;QT_CORE" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(ARG_UI)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
  elseif(ARG_QT_CORE)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Core)
  endif()
  quorvel_warnings(${name})
endfunction()

function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
