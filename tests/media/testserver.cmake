# Starts the repository's media server on a free loopback port for one test, benchmark or view,
# with the reference server that it asks who may publish and play (MediaServices).
# Included by tests/media, tests/duo, tests/shots and bench/media; whichever comes first
# defines it.
include_guard(GLOBAL)
find_package(Qt6 6.4 REQUIRED COMPONENTS Network)
include(${CMAKE_CURRENT_LIST_DIR}/../support/serverprocess.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/badnet.cmake)
add_library(velunor_media_testserver STATIC
    ${CMAKE_CURRENT_LIST_DIR}/localmediaserver.cpp ${CMAKE_CURRENT_LIST_DIR}/localmediaserver.h
    ${CMAKE_CURRENT_LIST_DIR}/mediaservices.cpp ${CMAKE_CURRENT_LIST_DIR}/mediaservices.h)
target_include_directories(velunor_media_testserver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velunor_media_testserver PUBLIC Qt6::Core Qt6::Network velunor_serverprocess
                                                       velunor_badnet)
target_compile_definitions(velunor_media_testserver PRIVATE
    VELUNOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELUNOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
set_target_properties(velunor_media_testserver PROPERTIES AUTOMOC ON)
