/*
 * RAII guard that shows the wait cursor while it lives, but only when a GUI application exists,
 * and restores the cursor on destruction.
 */
#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

BusyCursor::~BusyCursor() {
    if (set_)
        QGuiApplication::restoreOverrideCursor();
}
