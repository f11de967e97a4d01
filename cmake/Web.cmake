# The browser build (emscripten): the same platform layer and game library, linked against the
# libraries scripts/web-deps.sh built from Debian's sources, packed with the assets of a native build.
#
#   emcmake cmake -S . -B build-web -DFIZZ_WEB_DEPS=<prefix> -DFIZZ_WEB_ASSETS=<native build>/assets

set(FIZZ_WEB_DEPS "" CACHE PATH "install prefix of the libraries built by scripts/web-deps.sh")
set(FIZZ_WEB_ASSETS "" CACHE PATH "the assets folder of a native build, packed into the page")
if(NOT FIZZ_WEB_DEPS OR NOT EXISTS ${FIZZ_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "FIZZ_WEB_DEPS must name the prefix scripts/web-deps.sh printed (no libSDL2.a there)")
endif()
if(NOT FIZZ_WEB_ASSETS OR NOT EXISTS ${FIZZ_WEB_ASSETS}/fonts)
  message(FATAL_ERROR "FIZZ_WEB_ASSETS must name the assets folder of a native build (build/assets)")
endif()

# The game reads its assets from the packed folder; tests under node read the native one directly.
set(FIZZ_ASSETS_DIR /assets)
set(FIZZ_WEB_DIR ${CMAKE_SOURCE_DIR}/platform/backends/web)

# The libraries, in static link order.
add_library(fizz_web_deps INTERFACE)
target_include_directories(fizz_web_deps SYSTEM INTERFACE ${FIZZ_WEB_DEPS}/include ${FIZZ_WEB_DEPS}/include/SDL2
                           ${FIZZ_WEB_DEPS}/include/freetype2)
foreach(lib SDL2_mixer SDL2_ttf SDL2_image SDL2 freetype png16 z tinyxml2 sqlite3)
  target_link_libraries(fizz_web_deps INTERFACE ${FIZZ_WEB_DEPS}/lib/lib${lib}.a)
endforeach()
# SDL's audio needs two runtime helpers that nothing else pulls in; the list is a file because a
# "$" on the command line does not survive CMake's quoting.
target_link_options(fizz_web_deps INTERFACE
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${FIZZ_WEB_DIR}/library_funcs.json" -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sFETCH=1)
# nlohmann's JSON is headers only: those of Debian's package, seen through a folder of their own so
# that no other native header is on the path.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/web-include/nlohmann SYMBOLIC)
target_include_directories(fizz_web_deps SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/web-include)
set(FIZZ_PLATFORM_LIBS fizz_web_deps)
# Two clang warnings the native (GCC) build does not give, about overloads named init() beside the
# nodes' init() and typeid of a dereferenced pointer in tests: both intended.
add_compile_options(-Wno-overloaded-virtual -Wno-potentially-evaluated-expression)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .js)

# Turns a game executable into the page: fizzlemoor.html with its .js, .wasm and .data (the assets).
function(fizz_web_package_game target)
  set_target_properties(${target} PROPERTIES SUFFIX .html)
  # MINIFY_HTML=0: the minifier call of this emscripten release is broken.
  target_link_options(${target} PRIVATE -sENVIRONMENT=web -sMINIFY_HTML=0 -lidbfs.js "--shell-file=${FIZZ_WEB_DIR}/shell.html"
    "--pre-js=${FIZZ_WEB_DIR}/pre.js" "--preload-file=${FIZZ_WEB_ASSETS}@/assets"
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${FIZZ_WEB_DIR}/shell.html ${FIZZ_WEB_DIR}/pre.js
               ${FIZZ_WEB_DIR}/library_funcs.json)
endfunction()

# GoogleTest from Debian's source package (googletest), built for node without threads.
function(fizz_web_tests)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  find_program(FIZZ_NODE node REQUIRED)
  foreach(name platform render pieces fx)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
    add_executable(test_${name} ${test_sources})
    target_link_libraries(test_${name} PRIVATE fizz_harness gtest gtest_main)
    # Node's own file system stands in for the browser's, so the native assets are read in place.
    # Synchronous start: the asynchronous one would fetch() the .wasm by its path under a recent node.
    target_link_options(test_${name} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                        -sWASM_ASYNC_COMPILATION=0)
    target_compile_definitions(test_${name} PRIVATE FIZZ_TEST_ASSETS_DIR="${FIZZ_WEB_ASSETS}"
                               FIZZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FIZZ_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME web_${name} COMMAND ${FIZZ_NODE} $<TARGET_FILE:test_${name}>)
    set_tests_properties(web_${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  endforeach()
  # The page the headless Chromium test calls into (HTTP through fetch, saved progress), with the
  # game's persistent folder and assets. A light link optimisation keeps its build short.
  add_executable(web_probe ${CMAKE_SOURCE_DIR}/tests/web/probe/probe.cpp)
  set_target_properties(web_probe PROPERTIES SUFFIX .html)
  target_link_libraries(web_probe PRIVATE fizz_game)
  target_link_options(web_probe PRIVATE -O1 -sENVIRONMENT=web -sMINIFY_HTML=0 -lidbfs.js
    "--shell-file=${CMAKE_SOURCE_DIR}/tests/web/probe/shell.html" "--pre-js=${FIZZ_WEB_DIR}/pre.js"
    "--preload-file=${FIZZ_WEB_ASSETS}@/assets" "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall']")
  set_property(TARGET web_probe APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/probe/shell.html
               ${FIZZ_WEB_DIR}/pre.js)
endfunction()

# The benchmarks in a page of their own (scripts/web-bench.sh), when FIZZ_WEB_BENCHMARK names the
# prefix of a Google Benchmark built for the browser. The assets are packed at the native path the
# benchmarks open.
function(fizz_web_benchmarks)
  set(FIZZ_WEB_BENCHMARK "" CACHE PATH "prefix of Google Benchmark built with emscripten (optional)")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  if(NOT FIZZ_WEB_BENCHMARK OR NOT sources)
    return()
  endif()
  add_executable(fizz_bench ${sources})
  set_target_properties(fizz_bench PROPERTIES SUFFIX .html)
  target_include_directories(fizz_bench SYSTEM PRIVATE ${FIZZ_WEB_BENCHMARK}/include)
  target_link_libraries(fizz_bench PRIVATE fizz_harness ${FIZZ_WEB_BENCHMARK}/lib/libbenchmark.a)
  target_compile_definitions(fizz_bench PRIVATE FIZZ_TEST_ASSETS_DIR="${FIZZ_WEB_ASSETS}")
  target_link_options(fizz_bench PRIVATE -sENVIRONMENT=web -sMINIFY_HTML=0 -sEXIT_RUNTIME=1
    "--shell-file=${FIZZ_WEB_DIR}/bench_shell.html" "--preload-file=${FIZZ_WEB_ASSETS}@${FIZZ_WEB_ASSETS}")
endfunction()
fizz_web_benchmarks()
