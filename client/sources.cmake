# Every C++ unit and QML view of the client, by folder. A new screen adds its pair here.
set(VELUNOR_SOURCES
    app/scheduler.h app/scheduler.cpp
    app/transport.h
    app/httptransport.h app/httptransport.cpp
    app/httpconnections.h app/httpconnections.cpp
    app/transportsecurity.h app/transportsecurity.cpp
    app/memorycache.h app/memorycache.cpp
    app/results.h app/results.cpp
    app/genre.h
    app/recordlistmodel.h app/recordlistmodel.cpp
    app/xmlresult.h app/xmlresult.cpp
    app/settings.h app/settings.cpp
    app/medialink.h app/medialink.cpp
    app/reconnector.h app/reconnector.cpp
    app/resilientlink.h app/resilientlink.cpp
    app/mediamodule.h app/mediamodule.cpp
    app/videoarea.h app/videoarea.cpp
    app/environment.h app/environment.cpp
    app/sessiontransport.h app/sessiontransport.cpp
    app/ops/call.h app/ops/wire.h
    app/ops/shell.h app/ops/shell.cpp
    app/ops/signin.h app/ops/signin.cpp
    app/ops/live.h app/ops/live.cpp
    app/ops/duo.h app/ops/duo.cpp
    app/ops/members.h app/ops/members.cpp
    app/ops/room.h app/ops/room.cpp
    app/ops/mail.h app/ops/mail.cpp
    app/ops/profile.h app/ops/profile.cpp
    app/ops/safety.h app/ops/safety.cpp
    app/ops/account.h app/ops/account.cpp
    app/screens.h
    app/pendingwrites.h app/pendingwrites.cpp
    app/mailpost.h app/mailpost.cpp
    app/screen.h app/screen.cpp
    app/screenstack.h app/screenstack.cpp
    app/versionnumber.h app/versionnumber.cpp
    app/keepawake.h app/keepawake.cpp
    app/fonts.h app/fonts.cpp
    app/heaptrim.h app/heaptrim.cpp
    app/graphicswarmup.h app/graphicswarmup.cpp
    app/steadycursor.h app/steadycursor.cpp
    app/language.h app/language.cpp
    app/velunor.h app/velunor.cpp
    session/sessionpseudo.h session/sessionpseudo.cpp
    popup/alert.h popup/alert.cpp
    popup/alerthost.h popup/alerthost.cpp
    popup/infoobject.h popup/infoobject.cpp
    popup/utilitaires.h popup/utilitaires.cpp
    Events/customevent.h Events/customevent.cpp
    Events/eventtarget.h Events/eventtarget.cpp
    composants/choicelists.h composants/choicelists.cpp
    composants/shownrows.h composants/shownrows.cpp
    composants/keyboardinset.h composants/keyboardinset.cpp
    app/safetyactions.h app/safetyactions.cpp
)
# Screens and row renderers: one file pair per unit, picked up as they are added.
file(GLOB VELUNOR_SCREEN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/views/*.h ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/IR/*.h ${CMAKE_CURRENT_SOURCE_DIR}/IR/*.cpp)
file(GLOB VELUNOR_SCREEN_QML CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/views/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/IR/*.qml)
list(APPEND VELUNOR_SOURCES ${VELUNOR_SCREEN_SOURCES})
set(VELUNOR_QML
    app/Main.qml
    popup/AlertView.qml
    composants/ActionButton.qml
    composants/ButtonPerso.qml
    composants/ChoiceBox.qml
    composants/ChoicePair.qml
    composants/LabelledField.qml
    composants/KeyboardForm.qml
    composants/PullToRefresh.qml
    composants/ListFrame.qml
    composants/MemberPhoto.qml
    composants/MemberRow.qml
    composants/MemberText.qml
    composants/MenuButton.qml
    composants/TitleBar.qml
    composants/FileChooserHost.qml
    composants/VideoPane.qml
    composants/SafetyActions.qml
    ${VELUNOR_SCREEN_QML}
)
set(VELUNOR_SINGLETON_QML)
