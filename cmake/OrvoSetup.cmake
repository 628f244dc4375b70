# Shared build settings and the helpers every library folder uses.
include_guard(GLOBAL)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these sloppiness flags to hit the cache.
  set(_orvo_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_orvo_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_orvo_launcher})
endif()

cmake_host_system_information(RESULT _orvo_cores QUERY NUMBER_OF_PHYSICAL_CORES)
if(NOT _orvo_cores OR _orvo_cores LESS 1)
  set(_orvo_cores 2)
endif()
set_property(GLOBAL PROPERTY JOB_POOLS orvo_link=${_orvo_cores})
set(CMAKE_JOB_POOL_LINK orvo_link)

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -fdiagnostics-color=auto)
include(OrvoSanitize)

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# wxWidgets through wx-config: one target for wxBase (non-GUI code) and one for the GUI toolkit.
find_program(WX_CONFIG NAMES wx-config REQUIRED)
function(_orvo_wx_target name components gui)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${components}
                  OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
  separate_arguments(_libs UNIX_COMMAND "${_libs}")
  set(_incs "")
  set(_defs "")
  set(_opts "")
  foreach(f IN LISTS _cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND _incs "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      set(_def "${CMAKE_MATCH_1}") # the next MATCHES clears CMAKE_MATCH_1
      if(NOT _def MATCHES "^wxUSE_GUI=")
        list(APPEND _defs "${_def}")
      endif()
    else()
      list(APPEND _opts "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${_incs})
  if(gui)
    target_compile_definitions(${name} INTERFACE ${_defs} wxUSE_GUI=1)
  else()
    # GUI targets also link wxBase through orvo; they set ORVO_WX_GUI so only one value reaches them.
    target_compile_definitions(${name} INTERFACE ${_defs}
                               $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORVO_WX_GUI>>>:wxUSE_GUI=0>)
  endif()
  target_compile_options(${name} INTERFACE ${_opts})
  target_link_libraries(${name} INTERFACE ${_libs})
endfunction()
if(NOT TARGET orvo_wx_base)
  _orvo_wx_target(orvo_wx_base "base" 0)
  _orvo_wx_target(orvo_wx_gui "std,aui,html,stc,richtext,media,propgrid,xml" 1)
endif()

if(ORVO_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# orvo_add_library(NAME <target> SOURCES <files...> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PCH ...])
function(orvo_add_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LIBS} Threads::Threads PRIVATE ${A_PRIVATE_LIBS})
  if(A_PCH)
    target_precompile_headers(${A_NAME} PRIVATE ${A_PCH})
  endif()
endfunction()

# orvo_add_tests(NAME <exe> LIBS <libs...> SOURCES <files...> [GUI])
# Tests are discovered when CTest runs, so GUI tests need a display only then.
function(orvo_add_tests)
  if(NOT ORVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES OR (A_GUI AND NOT ORVO_BUILD_GUI))
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE -g1)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest)
  if(NOT A_SOURCES MATCHES "main\\.cpp")
    target_link_libraries(${A_NAME} PRIVATE GTest::gtest_main)
  endif()
  set(_labels unit)
  set(_lock "")
  if(A_GUI)
    set(_labels gui)
    # GUI tests share one virtual display: windows of one could cover the clicks of another.
    set(_lock RESOURCE_LOCK display)
  endif()
  if(ORVO_SANITIZE)
    # An instrumented test program takes about two seconds to start: a few runs per program, not
    # one per test. Each run takes one shard of the program's tests, so one long program does not
    # hold up the end of the run on a machine of few cores.
    set(_shards ${ORVO_SANITIZE_SHARDS})
    if(NOT _shards OR _shards LESS 1)
      set(_shards 1)
    endif()
    math(EXPR _last "${_shards} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${A_NAME}.${_i} COMMAND ${A_NAME})
      set(_env "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}")
      if(ORVO_SANITIZE_SKIP)
        list(APPEND _env "GTEST_FILTER=-${ORVO_SANITIZE_SKIP}")
      endif()
      set_tests_properties(${A_NAME}.${_i} PROPERTIES LABELS "${_labels}" TIMEOUT 1200 ${_lock}
                           ENVIRONMENT "${_env}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${_labels}" TIMEOUT 300 ${_lock})
endfunction()
