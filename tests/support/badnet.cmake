# The bad-network bed (scripts/badnet.sh) for a test that runs in it (BadNet): Qt Core only, so
# that the media tests use it without the client's core.
include_guard(GLOBAL)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
add_library(velunor_badnet STATIC ${CMAKE_CURRENT_LIST_DIR}/badnet.cpp ${CMAKE_CURRENT_LIST_DIR}/badnet.h)
target_include_directories(velunor_badnet PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velunor_badnet PUBLIC Qt6::Core)

# Runs `command...` in a bed of its own with the reference server behind it, labelled
# badnetwork; skipped (77) when the kernel refuses network namespaces.
function(velunor_badnet_test name timeout)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/badnet.sh run ${CMAKE_BINARY_DIR} ${ARGN})
    set_tests_properties(${name} PROPERTIES LABELS badnetwork SKIP_RETURN_CODE 77 TIMEOUT ${timeout}
        # A test function that hangs aborts before CTest's timeout kills the bed's trap.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000")
endfunction()

# The same with the media server in the bed too (BadNet::mediaUrl()).
function(velunor_badnet_media_test name timeout)
    velunor_badnet_test(${name} ${timeout} ${ARGN})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT BADNET_MEDIA=1)
endfunction()
