import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Effects
import QtQuick.Layouts
import EngineAPI

ApplicationWindow {
    id: window
    visible: true
    title: qsTr("Updating...")
    height: screen.height / 4
    width: screen.height / 4
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    onClosing: (close) => close.accepted = true

    // Appends only what the log gained, so that a change costs what its new
    // text costs. The log is taken whole again when it was cleared or has grown
    // fourfold since it was last taken whole: all changes together stay linear,
    // and the text area judges the text's size afresh (it draws a large text
    // only where it is in view, which appending alone never turns on).
    function showNewLogs() {
        var logs = QMLInterface.logs;
        if (logs.length < logView.shownLength || logs.length >= 4 * logView.wholeLength) {
            logView.text = logs;
            logView.wholeLength = logs.length;
        } else {
            logView.insert(logView.length, logs.substring(logView.shownLength));
        }
        logView.shownLength = logs.length;
    }

    function getEndPos() {
        var ratio = 1.0 - scroller.visibleArea.heightRatio;
        var endPos = scroller.contentHeight * ratio;
        return endPos;
    }

    MouseArea {
        id: mouseRegion
        anchors.fill: parent
        property point clickPos: "1,1"
        onPressed: (mouse) => { clickPos = Qt.point(mouse.x,mouse.y) }
        onPositionChanged: (mouse) => {
            var delta = Qt.point(mouse.x-clickPos.x, mouse.y-clickPos.y)
            window.x += delta.x;
            window.y += delta.y;
        }

        ColumnLayout {
            anchors.fill: parent

            Image {
                id: aboutImage
                source: "qrc:/updater/config/oqa/qml/icons/logo.svg"
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(screen.height / 4, screen.height / 4)
                // Its implicit height is the whole source size; without this the
                // logo takes all the room and the log gets none.
                Layout.preferredHeight: 0
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
                layer.enabled: true
                layer.effect: MultiEffect {
                    brightness: 1.0
                    colorization: 1.0
                    colorizationColor: Material.accent
                }
            }

            Flickable {
                id: scroller
                visible: true
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                TextArea.flickable: TextArea {
                    id: logView
                    // How much of QMLInterface.logs the view holds, and how much it
                    // held when it last took the log whole (see showNewLogs).
                    property int shownLength: 0
                    property int wholeLength: 0
                    Component.onCompleted: showNewLogs()
                    height: parent.height
                    readOnly: true
                    wrapMode: Text.Wrap
                }
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: QMLInterface.updateState <= UpdateState.Started
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: QMLInterface.updateStateMessage
            }

            Button {
                Layout.alignment: Qt.AlignHCenter
                Material.accent: Material.Red
                highlighted: true
                visible: QMLInterface.updateState < UpdateState.Started
                text: qsTr("Cancel")
                onClicked: QMLInterface.cancelUpdate()
            }

            Label {
                text: QMLInterface.applicationVersion
            }
        }
    }

    Connections {
        target: QMLInterface
        function onLogsChanged() {
            showNewLogs();
            scroller.contentY = getEndPos();
        }
    }
}
