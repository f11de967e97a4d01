# ---- fizzlemoor-social: the social service, its tests and its benchmark. Links nothing of the game.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
add_library(fizz_social STATIC tools/social/SqliteStore.cpp tools/social/Records.cpp tools/social/PictureCheck.cpp
            tools/social/SocialServer.cpp)
target_include_directories(fizz_social PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(fizz_social PUBLIC PkgConfig::HTTPLIB PkgConfig::SODIUM PkgConfig::PNG SQLite::SQLite3
                      nlohmann_json::nlohmann_json Threads::Threads)
add_executable(fizzlemoor-social tools/social/main.cpp)
target_link_libraries(fizzlemoor-social PRIVATE fizz_social)

file(GLOB FIZZ_SOCIAL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/social/*.cpp)
add_executable(test_social ${FIZZ_SOCIAL_TEST_SOURCES})
target_link_libraries(test_social PRIVATE fizz_social GTest::gtest GTest::gtest_main)
target_compile_definitions(test_social PRIVATE FIZZ_SOCIAL_BINARY="$<TARGET_FILE:fizzlemoor-social>")
add_dependencies(test_social fizzlemoor-social)
gtest_discover_tests(test_social DISCOVERY_TIMEOUT 60)

if(FIZZ_BENCHMARKS AND benchmark_FOUND)
  add_executable(fizz_bench_social bench/social/bench_social.cpp)
  target_link_libraries(fizz_bench_social PRIVATE fizz_social benchmark::benchmark)
endif()

# The HTTP client's tests talk to a cpp-httplib server of their own.
if(TARGET test_services)
  target_link_libraries(test_services PRIVATE PkgConfig::HTTPLIB)
endif()

# The desktop host's tests start the real service binary and talk to servers of their own.
if(TARGET test_host)
  target_link_libraries(test_host PRIVATE PkgConfig::HTTPLIB PkgConfig::PNG)
  target_compile_definitions(test_host PRIVATE FIZZ_SOCIAL_BINARY="$<TARGET_FILE:fizzlemoor-social>")
  add_dependencies(test_host fizzlemoor-social)
endif()

# A whole sync of the desktop game against the service: 200 friends and their pictures.
if(FIZZ_BENCHMARKS AND benchmark_FOUND)
  add_executable(fizz_bench_sync bench/social/bench_sync.cpp)
  target_link_libraries(fizz_bench_sync PRIVATE fizz_game fizz_social benchmark::benchmark)
endif()
