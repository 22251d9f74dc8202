# kzv_add_test(NAME name SOURCES ... [LIBS ...] [INTEGRATION] [TIMEOUT s])
# One GoogleTest binary registered as one CTest test. Unit tests need no
# network; integration tests start their own simulated receiver on loopback.
function(kzv_add_test)
  cmake_parse_arguments(T "INTEGRATION" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kzv_test_support GTest::gtest GTest::gmock)
  if(T_INTEGRATION)
    set(label integration)
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 600)
    endif()
  else()
    set(label unit)
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 120)
    endif()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS ${label}
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KZV_SOURCE_DIR=${PROJECT_SOURCE_DIR};KZV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
