import QtQuick
import QtQuick.Controls

ApplicationWindow {
    visible: true
    height: screen.height / 4
    width: screen.height / 4
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint

    Label {
        text: "0.99.231"
    }
}
