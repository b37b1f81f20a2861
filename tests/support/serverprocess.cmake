# The reference server as a process of a test, benchmark or tool (ServerProcess): Qt Core only,
# so that the media tests and benchmarks use it without the client's core.
include_guard(GLOBAL)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
add_library(velunor_serverprocess STATIC
    ${CMAKE_CURRENT_LIST_DIR}/serverprocess.cpp ${CMAKE_CURRENT_LIST_DIR}/serverprocess.h)
target_include_directories(velunor_serverprocess PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velunor_serverprocess PUBLIC Qt6::Core)
if(TARGET velunor-server)
    # For programs run by hand (benchmarks), where CTest does not set VELUNOR_SERVER_BIN.
    target_compile_definitions(velunor_serverprocess PRIVATE
        VELUNOR_BUILT_SERVER="$<TARGET_FILE:velunor-server>")
endif()
