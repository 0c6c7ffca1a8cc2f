# Helpers for the libraries, the tests and the programs, whose files are listed by hand.

# Each library publishes only its own headers: they are linked into
# <build>/include/<target>/<path below src>, and that folder is the library's include
# directory. A file that includes a header of a library its own does not link fails to
# compile, so the link graph is the layer rule.
function(_vo_publish_headers target visibility)
  set(_root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root})
  foreach(h ${ARGN})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${h})
    get_filename_component(_dir ${_root}/${_rel} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    file(CREATE_LINK ${h} ${_root}/${_rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} $<BUILD_INTERFACE:${_root}>)
endfunction()

# vo_library(target SOURCES ... LIBS ...): a library of the listed files (.cpp and .h
# below src/); an interface library when there is no .cpp.
function(vo_library target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(_src ${A_SOURCES})
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  set(_hdr ${A_SOURCES})
  list(FILTER _hdr INCLUDE REGEX "\\.h$")
  set_property(GLOBAL APPEND PROPERTY VO_LIBRARIES ${target})
  if(_src)
    add_library(${target} STATIC ${_src} ${_hdr})
    _vo_publish_headers(${target} PUBLIC ${_hdr})
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  else()
    add_library(${target} INTERFACE ${_hdr})
    _vo_publish_headers(${target} INTERFACE ${_hdr})
    target_link_libraries(${target} INTERFACE ${A_LIBS})
  endif()
endfunction()

# Paths below src/ made absolute.
function(_vo_src out)
  set(_r)
  foreach(f ${ARGN})
    list(APPEND _r ${PROJECT_SOURCE_DIR}/src/${f})
  endforeach()
  set(${out} ${_r} PARENT_SCOPE)
endfunction()

# vo_platform_libraries(files...): the files of src/platform (paths below src/) split by
# concern, one library each (name, the file names it takes, what it links with "|"
# between). Every file listed must belong to one: a file nobody claims stops the
# configure step.
function(vo_platform_libraries)
  set(_pezzi
    platform_base "^(lingua|cp1252|versione|esito)[._]"      "Qt6::Core"
    shell         "^(shell|files|sostituzione)[._]" "vo_platform_base|Qt6::Core"
    engine        "^(engine|jetsql)[._]"        "vo_platform_base|Qt6::Core|PkgConfig::SQLITE3"
    pdfkit        "^(pdfkit|textmetrics|haru)[._]" "vo_platform_base|vo_shell|Qt6::Core|Qt6::Gui|hpdf::hpdf"
    transfer      "^transfer[._]"               "vo_platform_base|Qt6::Core|Qt6::Network|ZLIB::ZLIB"
    zip           "^zip[._]"                    "vo_platform_base|vo_shell|Qt6::Core|PkgConfig::LIBZIP"
    carattere     "^carattere[._]"              "Qt6::Gui")
  _vo_src(_tutti ${ARGN})
  set(_presi)
  list(LENGTH _pezzi _n)
  math(EXPR _ultimo "${_n} - 1")
  foreach(i RANGE 0 ${_ultimo} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET _pezzi ${i} _nome)
    list(GET _pezzi ${j} _regola)
    list(GET _pezzi ${k} _libs)
    string(REPLACE "|" ";" _libs "${_libs}")
    set(_files)
    foreach(f ${_tutti})
      get_filename_component(_base ${f} NAME)
      if(_base MATCHES "${_regola}")
        list(APPEND _files ${f})
      endif()
    endforeach()
    list(APPEND _presi ${_files})
    vo_library(vo_${_nome} SOURCES ${_files} LIBS ${_libs})
  endforeach()
  foreach(f ${_tutti})
    if(NOT f IN_LIST _presi)
      message(FATAL_ERROR "${f} belongs to no platform library: add it to one in cmake/Vostrel.cmake (vo_platform_libraries)")
    endif()
  endforeach()
  # Everything of the platform layer at once, for the tests and tools that use it all.
  add_library(vo_platform INTERFACE)
  target_link_libraries(vo_platform INTERFACE vo_platform_base vo_shell vo_engine vo_pdfkit vo_transfer vo_zip vo_carattere)
endfunction()

# vo_logic_library(name SOURCES ... LIBS ...): the library vo_<name> of src/<name>,
# Qt Core/Gui/Network only; SOURCES are paths below src/.
function(vo_logic_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _vo_src(_files ${A_SOURCES})
  vo_library(vo_${name} SOURCES ${_files} LIBS ${A_LIBS})
endfunction()

# vo_ui_library(name SOURCES ... LIBS ...): vo_<name>_ui, the windows of a subsystem
# (src/<name>/ui).
function(vo_ui_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _vo_src(_files ${A_SOURCES})
  vo_library(vo_${name}_ui SOURCES ${_files} LIBS ${A_LIBS} Qt6::Widgets)
endfunction()

# vo_uses(file out): the libraries a test source uses, read from what it includes: a
# header a library publishes names that library, a test-support header its support
# library (tests/support/<name>.cpp makes vo_test_<name>), and a header beside the file
# or in the test support is read in turn.
function(vo_uses file out)
  get_property(_librerie GLOBAL PROPERTY VO_LIBRARIES)
  set(_todo ${file})
  set(_visti)
  set(_libs)
  while(_todo)
    list(POP_FRONT _todo f)
    if(f IN_LIST _visti)
      continue()
    endif()
    list(APPEND _visti ${f})
    # What a file includes decides what it links: a changed include list configures again.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    get_filename_component(_dir ${f} DIRECTORY)
    file(STRINGS ${f} _righe REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(r ${_righe})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" h "${r}")
      if(h MATCHES "^support/([a-z_]+)\\.h$")
        list(APPEND _todo ${PROJECT_SOURCE_DIR}/tests/${h})
        if(TARGET vo_test_${CMAKE_MATCH_1})
          list(APPEND _libs vo_test_${CMAKE_MATCH_1})
        endif()
      elseif(EXISTS ${_dir}/${h})
        list(APPEND _todo ${_dir}/${h})
      else()
        foreach(t ${_librerie})
          if(EXISTS ${CMAKE_BINARY_DIR}/include/${t}/${h})
            list(APPEND _libs ${t})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES _libs)
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

# vo_add_test(name SOURCES ... LIBS ...): a QtTest executable run headless by ctest,
# linked to the libraries its sources include (vo_uses) and to LIBS.
# An unanswered modal dialog must fail fast instead of hanging the run; a broken rule of
# a database connection (its thread, re-entry while it waits for a lock) stops the test.
# SOLO_THREAD: a test only a ThreadSanitizer build can run; other builds compile it but
# give ctest nothing to run.
function(vo_add_test name)
  cmake_parse_arguments(A "SOLO_THREAD" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(_libs ${A_LIBS})
  foreach(s ${A_SOURCES})
    vo_uses(${s} _usate)
    list(APPEND _libs ${_usate})
  endforeach()
  add_executable(${name} ${A_SOURCES})
  # Widgets for every test: QTEST_MAIN then makes the same QApplication for all.
  target_link_libraries(${name} PRIVATE ${_libs} Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(A_SOLO_THREAD AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;LC_ALL=C.UTF-8;VO_DB_RULES=fatal")
endfunction()

# vo_tests(dir files...): each test_*.cpp listed (in tests/<dir>) is one test program,
# <dir>_<name>.
function(vo_tests dir)
  foreach(t ${ARGN})
    get_filename_component(n ${t} NAME_WE)
    vo_add_test(${dir}_${n} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${t})
  endforeach()
endfunction()

# The files some target builds, below `dir` and its subdirectories (absolute paths).
function(_vo_built dir out)
  set(_r)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_sorgenti ${t} SOURCES)
    get_target_property(_base ${t} SOURCE_DIR)
    if(NOT _sorgenti)
      continue()
    endif()
    foreach(f ${_sorgenti})
      if(f MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${f})
        set(f ${_base}/${f})
      endif()
      list(APPEND _r ${f})
    endforeach()
  endforeach()
  get_property(_sotto DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_sotto})
    _vo_built(${d} _altri)
    list(APPEND _r ${_altri})
  endforeach()
  set(${out} ${_r} PARENT_SCOPE)
endfunction()

# vo_check_listed(): every source file of src/, apps/, tests/ and bench/ (and every
# header of src/) is built by some target. Sources are listed by hand, so a file added
# but never listed (a test that would silently never run) stops the configure step.
function(vo_check_listed)
  _vo_built(${PROJECT_SOURCE_DIR} _costruiti)
  set(_cartelle src apps)
  if(BUILD_TESTING)
    list(APPEND _cartelle tests bench)
  endif()
  set(_mancanti)
  foreach(c ${_cartelle})
    file(GLOB_RECURSE _presenti ${PROJECT_SOURCE_DIR}/${c}/*.cpp ${PROJECT_SOURCE_DIR}/${c}/*.c)
    if(c STREQUAL "src")
      file(GLOB_RECURSE _intestazioni ${PROJECT_SOURCE_DIR}/src/*.h)
      list(APPEND _presenti ${_intestazioni})
    endif()
    foreach(f ${_presenti})
      if(NOT f IN_LIST _costruiti)
        list(APPEND _mancanti ${f})
      endif()
    endforeach()
  endforeach()
  if(_mancanti)
    list(JOIN _mancanti "\n  " _testo)
    message(FATAL_ERROR "Files that no target lists (add each to its list: src/CMakeLists.txt, "
                        "tests/<dir>/CMakeLists.txt, bench/CMakeLists.txt or its program's):\n  ${_testo}")
  endif()
endfunction()

# vo_link_avvisi(): links vo_avvisi (the warnings and Qt's strictness, CMakeLists.txt)
# privately to every target that compiles something, below every folder: a target added
# later gets it without being named here. The targets defined below tests/ are marked
# VO_TESTI.
function(_vo_targets dir out)
  get_property(_r DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_sotto DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_sotto})
    _vo_targets(${d} _altri)
    list(APPEND _r ${_altri})
  endforeach()
  set(${out} ${_r} PARENT_SCOPE)
endfunction()
function(vo_link_avvisi)
  _vo_targets(${PROJECT_SOURCE_DIR} _targets)
  foreach(t ${_targets})
    get_target_property(_tipo ${t} TYPE)
    if(_tipo MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${t} PRIVATE vo_avvisi)
      get_target_property(_cartella ${t} SOURCE_DIR)
      if(_cartella MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
        set_target_properties(${t} PROPERTIES VO_TESTI ON)
      endif()
    endif()
  endforeach()
endfunction()

# vo_filtro_tsan(): in a ThreadSanitizer build, every program carries tools/tsan_qt.cpp,
# which leaves out the races of Qt's own code with itself; built once, not instrumented
# (it runs inside the runtime's report). Other builds are left as they are.
function(vo_filtro_tsan)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
    return()
  endif()
  add_library(vo_tsan_qt OBJECT ${PROJECT_SOURCE_DIR}/tools/tsan_qt.cpp)
  target_compile_options(vo_tsan_qt PRIVATE -fno-sanitize=thread)
  _vo_targets(${PROJECT_SOURCE_DIR} _targets)
  foreach(t ${_targets})
    get_target_property(_tipo ${t} TYPE)
    if(_tipo STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE $<TARGET_OBJECTS:vo_tsan_qt>)
    endif()
  endforeach()
endfunction()

# vo_version_file(target major.minor.revision): the program's file version
# major.minor.0.revision, carried inside the program file itself, as a Windows program
# carried its version resource: a marked string in an ELF section of its own
# (".vostrel_version", "VostrelFileVersion=" and the version, NUL-terminated). The
# updater reads it from the file alone (platform/versione.h) and shortens it to the
# release the program reports itself.
function(vo_version_file target release)
  string(REPLACE "." ";" _parti "${release}")
  list(LENGTH _parti _n)
  if(NOT _n EQUAL 3)
    message(FATAL_ERROR "${target}: version '${release}' is not major.minor.revision")
  endif()
  foreach(_p IN LISTS _parti)
    if(NOT _p MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${target}: version '${release}' is not major.minor.revision")
    endif()
  endforeach()
  list(GET _parti 0 _maj)
  list(GET _parti 1 _min)
  list(GET _parti 2 _rev)
  set(_sorgente ${CMAKE_BINARY_DIR}/versioni/${target}_versione.cpp)
  set(_testo [=[
// Written by the build: the file version of @T@.
extern "C" __attribute__((used, section(".vostrel_version"), aligned(1)))
const char vostrel_versione_file[] = "VostrelFileVersion=@V@";
]=])
  string(REPLACE "@T@" "${target}" _testo "${_testo}")
  string(REPLACE "@V@" "${_maj}.${_min}.0.${_rev}" _testo "${_testo}")
  # Rewritten only when it changes, so that a new configure does not relink.
  if(EXISTS ${_sorgente})
    file(READ ${_sorgente} _vecchio)
  endif()
  if(NOT "${_vecchio}" STREQUAL "${_testo}")
    file(WRITE ${_sorgente} "${_testo}")
  endif()
  target_sources(${target} PRIVATE ${_sorgente})
endfunction()
