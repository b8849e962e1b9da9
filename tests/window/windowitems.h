#pragma once

#include <QPoint>

class QQuickItem;
class QQuickWindow;

// The updater's one top-level window, once it is shown on the screen.
QQuickWindow *shownUpdaterWindow();

// The index-th item of the window (in document order) whose class is or
// derives from className, e.g. "QQuickButton".
QQuickItem *windowItem(QQuickWindow *window, const char *className, int index = 0);

// The centre of an item in window coordinates.
QPoint centreInWindow(const QQuickItem *item);
