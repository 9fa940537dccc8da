# Timing of the local service's list pages (included from bench/CMakeLists.txt).
if(TARGET velstor-service)
  add_executable(bench_service ${CMAKE_CURRENT_SOURCE_DIR}/bench_service.cpp)
  target_include_directories(bench_service PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(bench_service PRIVATE protocol Qt6::Network)
  add_dependencies(bench_service velstor-service)
endif()
