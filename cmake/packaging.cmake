# Debian packages of the client (velunor) and the server (velunor-server) by CPack's DEB
# generator: scripts/package.sh [builddir] builds them into <builddir>/packages.
# A target the client loads at run time (a module beside the binary) installs itself where it
# is made, with COMPONENT client, and so lands in the client's package.
include(GNUInstallDirs)

set(VELUNOR_APP_ID "example.velunor.app" CACHE STRING
    "AppStream id of the client: the name of its desktop entry, metainfo and icon")
set(VELUNOR_HOMEPAGE "https://velunor.example/" CACHE STRING "The project's home page")
set(VELUNOR_SCREENSHOT_URL "${VELUNOR_HOMEPAGE}screenshots/" CACHE STRING
    "Where the PNGs of scripts/screenshots.sh are published, named after their scenes")
set(CPACK_PACKAGE_CONTACT "velunor maintainers <maintainers@velunor.example>")
set(VELUNOR_DEVELOPER "The velunor developers")

set(pkg_src ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
# Dates honour SOURCE_DATE_EPOCH, which scripts/package.sh takes from the last commit.
string(TIMESTAMP VELUNOR_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP VELUNOR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Compressed the way Debian wants docs and manual pages: best ratio, no name nor time inside.
function(velunor_gzip target source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# What both packages' /usr/share/doc/<package> holds: copyright (with the notices of what that
# package's binary carries) and the changelog.
function(velunor_package_docs package component extra)
    file(READ ${pkg_src}/${extra} VELUNOR_COPYRIGHT_EXTRA)
    configure_file(${pkg_src}/copyright.in ${pkg_out}/${package}/copyright @ONLY)
    configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
    velunor_gzip(${package}_changelog ${pkg_out}/changelog ${pkg_out}/${package}/changelog.gz)
    install(FILES ${pkg_out}/${package}/copyright ${pkg_out}/${package}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()

function(velunor_manpage page component)
    get_filename_component(name ${page} NAME)
    velunor_gzip(${name}_manpage ${pkg_src}/${page} ${pkg_out}/${name}.gz)
    install(FILES ${pkg_out}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${component})
endfunction()

# Debian's hardening for what goes into the packages: fortified libc calls (they need the
# optimiser, so not in Debug) and relocations read-only from the start.
function(velunor_harden dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_definitions(${target} PRIVATE
                                       $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
            target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        velunor_harden(${subdir})
    endforeach()
endfunction()
get_property(areas DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
foreach(area ${areas})
    if(area MATCHES "/(common|client|server)$")
        velunor_harden(${area})
    endif()
endforeach()

if(TARGET velunor)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging-client.cmake)
    list(APPEND CPACK_COMPONENTS_ALL client)
endif()
if(TARGET velunor-server)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging-server.cmake)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME velunor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description carries its own first line; CPack prepends the summary otherwise.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE velunor)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELUNOR_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The target's architecture, not the building machine's (a cross-build packages for arm64).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()
include(CPack)
