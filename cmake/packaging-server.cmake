# The server's package, velunor-server: the binary, its systemd unit, its settings (a conffile),
# the data folder, the maintainer scripts that make the user velunor, the manual page and docs.
install(TARGETS velunor-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

# Debian 12 keeps the packages' units under /lib.
install(FILES ${pkg_src}/server/velunor-server.service DESTINATION /lib/systemd/system
        COMPONENT server)
# Root's, 0640; postinst gives it the group velunor (dpkg-statoverride), which the unit runs as.
install(FILES ${pkg_src}/server/server.conf DESTINATION /etc/velunor COMPONENT server
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
install(DIRECTORY DESTINATION /var/lib/velunor COMPONENT server)

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velunor-server)
install(FILES ${CMAKE_SOURCE_DIR}/server/README.md DESTINATION ${doc_dir} COMPONENT server)
# The binary applies its own compiled-in copy; these are for reading the schema.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/server/migrations/ DESTINATION ${doc_dir}/migrations
        COMPONENT server FILES_MATCHING PATTERN "*.sql")
velunor_manpage(server/velunor-server.1 server)
velunor_package_docs(velunor-server server copyright-server.in)
install(FILES ${pkg_src}/server/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME velunor-server COMPONENT server)

file(WRITE ${pkg_out}/server/conffiles "/etc/velunor/server.conf\n")
file(COPY ${pkg_src}/server/postinst ${pkg_src}/server/prerm ${pkg_src}/server/postrm
     DESTINATION ${pkg_out}/server)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${pkg_out}/server/conffiles ${pkg_out}/server/postinst ${pkg_out}/server/prerm
    ${pkg_out}/server/postrm)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME velunor-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "reference service server of velunor
The web server that the velunor client talks to: every operation of its
protocol over HTTP, on SQLite or PostgreSQL, with the live state optionally
shared through Redis between several processes. It runs as the hardened system
service velunor-server.service, as the user velunor, with its settings in
/etc/velunor/server.conf and its data in /var/lib/velunor.")
# The SQL drivers are plugins, loaded at run time; the maintainer scripts use adduser.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql, redis-server")
