# The client's package, velunor: the binary (its QML is compiled in), the desktop entry, the
# AppStream metainfo, the icons, the manual page and the docs.
install(TARGETS velunor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)

configure_file(${pkg_src}/client/velunor.desktop.in ${pkg_out}/${VELUNOR_APP_ID}.desktop @ONLY)
install(FILES ${pkg_out}/${VELUNOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT client)

# Scenes of scripts/screenshots.sh shown in software centres, the first one as the default.
set(client_screenshots
    "premier-ecran|Registration, the first screen"
    "contact-direct|Writing live to a connected member"
    "messages-direct|Live messages and duo requests"
    "profil-photos|A member's profile and photos"
    "boite-aux-lettres|The mailbox")
set(VELUNOR_METAINFO_SCREENSHOTS "")
set(kind " type=\"default\"")
foreach(shot ${client_screenshots})
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 scene)
    list(GET shot 1 caption)
    string(APPEND VELUNOR_METAINFO_SCREENSHOTS
           "    <screenshot${kind}>\n"
           "      <caption>${caption}</caption>\n"
           "      <image type=\"source\">${VELUNOR_SCREENSHOT_URL}${scene}.png</image>\n"
           "    </screenshot>\n")
    set(kind "")
endforeach()
string(REGEX REPLACE "\n$" "" VELUNOR_METAINFO_SCREENSHOTS "${VELUNOR_METAINFO_SCREENSHOTS}")
configure_file(${pkg_src}/client/velunor.metainfo.xml.in
               ${pkg_out}/${VELUNOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${pkg_out}/${VELUNOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT client)

# The icon: the SVG as it is, and rendered to the usual sizes of the hicolor theme.
set(icon_dir ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES ${pkg_src}/client/velunor.svg DESTINATION ${icon_dir}/scalable/apps
        RENAME ${VELUNOR_APP_ID}.svg COMPONENT client)
find_program(VELUNOR_RSVG rsvg-convert)
if(VELUNOR_RSVG)
    set(icons "")
    foreach(size 16 24 32 48 64 128 256 512)
        set(png ${pkg_out}/icons/${size}/${VELUNOR_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}
            COMMAND ${VELUNOR_RSVG} -w ${size} -h ${size} ${pkg_src}/client/velunor.svg -o ${png}
            DEPENDS ${pkg_src}/client/velunor.svg VERBATIM)
        list(APPEND icons ${png})
        install(FILES ${png} DESTINATION ${icon_dir}/${size}x${size}/apps COMPONENT client)
    endforeach()
    add_custom_target(velunor_icons ALL DEPENDS ${icons})
else()
    message(WARNING "no rsvg-convert (scripts/install-deps.sh): the client's package gets no PNG icons")
endif()

velunor_manpage(client/velunor.1 client)
velunor_package_docs(velunor client copyright-client.in)
install(FILES ${pkg_src}/client/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME velunor COMPONENT client)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME velunor)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "dating and live chat client
The client of a French-language dating and live-chat service, for the desktop,
tablets and phones: who is connected, live messages, video duos, the chat room,
the members list with filters, crushes, mail, and the member's own profile and
photos. It keeps nothing on the device between runs.")
# Loaded at run time, so the library scan cannot see them: the QML modules the screens import
# and Qt's own texts in French (its dialogs); the Wayland platform of phones is recommended.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qml6-module-qt-labs-folderlistmodel, \
qml6-module-qtquick-shapes, qml6-module-qtmultimedia, qt6-translations-l10n")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qt6-wayland")
