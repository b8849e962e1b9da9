/*
 * Finds the updater's only top-level window once it is exposed, picks its items by class in
 * findChildren order, and gives their centres in scene coordinates.
 */
#include "windowitems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

QQuickWindow *shownUpdaterWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    auto *window = windows.size() == 1 ? qobject_cast<QQuickWindow *>(windows.first()) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

QQuickItem *windowItem(QQuickWindow *window, const char *className, int index)
{
    const QList<QQuickItem *> items = window->findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        // index-- counts matches down: with index 1 the first match is skipped and the second is
        // returned.
        if (item->inherits(className) && index-- == 0)
            return item;
    }
    return nullptr;
}

QPoint centreInWindow(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
