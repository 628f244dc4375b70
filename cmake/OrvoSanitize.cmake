# Instrumentation of whole builds. Flags go on every target, libraries and programs alike, so
# an instrumented library never reaches a program linked without the sanitizer runtime.
#   ORVO_SANITIZE    AddressSanitizer and UndefinedBehaviorSanitizer (gcc or clang).
#   ORVO_BUILD_FUZZ  the same plus libFuzzer's coverage hooks (clang); fuzz/ links libFuzzer itself.
# Undefined behaviour stops the program (-fno-sanitize-recover), so tests cannot pass over it.
include_guard(GLOBAL)

set(_orvo_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(ORVO_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVO_BUILD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # C may still be gcc (the README names only clang++), which has no libFuzzer hooks.
  add_compile_options($<$<OR:$<COMPILE_LANGUAGE:CXX>,$<C_COMPILER_ID:Clang>>:-fsanitize=fuzzer-no-link>
                      ${_orvo_sanitizers})
  add_link_options(${_orvo_sanitizers})
elseif(ORVO_SANITIZE)
  add_compile_options(${_orvo_sanitizers})
  add_link_options(${_orvo_sanitizers})
endif()

# Asserts stay on. The sanitizer build compiles at -O0, about a third cheaper than -O1 (its
# tests run in seconds either way); fuzzing wants speed per input, so -O1 there.
if(ORVO_BUILD_FUZZ)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1" CACHE STRING "" FORCE)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1" CACHE STRING "" FORCE)
elseif(ORVO_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1" CACHE STRING "" FORCE)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O0 -g1" CACHE STRING "" FORCE)
endif()
