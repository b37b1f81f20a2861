import QtQuick
import QtQuick.Controls

// Text written by a member: always plain text, wrapped at word boundaries and, for a word longer
// than the line, inside the word, so nothing runs past the edge.
Label {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    Accessible.name: text
}
