# Helpers that let every subsystem add files without touching the top-level list.

function(_vo_make_library target dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    file(GLOB _hdr CONFIGURE_DEPENDS ${dir}/*.h)
    add_library(${target} STATIC ${_src} ${_hdr})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_LIBS})
  endif()
endfunction()

# vo_logic_library(name LIBS ...): src/<name>/*.cpp, Qt Core/Gui/Network only.
function(vo_logic_library name)
  _vo_make_library(vo_${name} ${PROJECT_SOURCE_DIR}/src/${name} ${ARGN})
endfunction()

# vo_ui_library(name LIBS ...): src/<name>/ui/*.cpp, the windows of a subsystem.
function(vo_ui_library name)
  _vo_make_library(vo_${name}_ui ${PROJECT_SOURCE_DIR}/src/${name}/ui ${ARGN} Qt6::Widgets)
endfunction()

# vo_add_test(name SOURCES ... LIBS ...): a QtTest executable run headless by ctest.
# An unanswered modal dialog must fail fast instead of hanging the run; a broken rule of
# a database connection (its thread, re-entry while it waits for a lock) stops the test.
function(vo_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vo_test_support Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;LC_ALL=C.UTF-8;VO_DB_RULES=fatal")
endfunction()

# Every tests/<dir>/test_*.cpp becomes one test executable linked to all libraries.
function(vo_glob_tests dir)
  file(GLOB _tests CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    get_filename_component(d ${dir} NAME)
    vo_add_test(${d}_${n} SOURCES ${t} LIBS vo_everything)
  endforeach()
endfunction()

# vo_version_file(target major.minor.revision): writes "<target>.version" beside the
# executable, holding the file version major.minor.0.revision. The updater reads the
# main program's version from it (Linux executables carry no version resource) and
# shortens it to the release the program reports itself.
function(vo_version_file target release)
  string(REPLACE "." ";" _parti "${release}")
  list(LENGTH _parti _n)
  if(NOT _n EQUAL 3)
    message(FATAL_ERROR "${target}: version '${release}' is not major.minor.revision")
  endif()
  list(GET _parti 0 _maj)
  list(GET _parti 1 _min)
  list(GET _parti 2 _rev)
  file(WRITE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${target}.version "${_maj}.${_min}.0.${_rev}\n")
endfunction()
