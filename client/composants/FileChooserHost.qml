import QtQuick
import QtQuick.Dialogs

// Answers a photo taker's file chooser request (FileChooserRequest) with the desktop's file
// dialog: opened when the request comes, answered with the file chosen or a cancellation.
Item {
    id: host

    // The request at work (FileChooserRequest, from the photo library, which is no QML
    // module: so typed var), or null.
    property var request: null

    function show() {
        dialog.title = host.request.title
        dialog.nameFilters = [host.request.nameFilter]
        dialog.currentFolder = "file://" + host.request.startFolder
        dialog.open()
    }

    onRequestChanged: {
        if (host.request && host.request.pending)
            host.show()
    }

    Connections {
        target: host.request
        function onRequested() { host.show() }
        // Answered some other way: the dialog has nothing left to answer.
        function onPendingChanged() {
            if (!host.request.pending && dialog.visible)
                dialog.close()
        }
    }

    FileDialog {
        id: dialog
        objectName: "photoFileDialog"
        fileMode: FileDialog.OpenFile
        onAccepted: {
            if (host.request)
                host.request.choose(String(dialog.selectedFile))
        }
        onRejected: {
            if (host.request)
                host.request.cancel()
        }
    }
}
