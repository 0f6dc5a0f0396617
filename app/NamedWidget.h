// A control made with the object name it is known by: window tests and the glossary of the
// windows find controls by these names.
#pragma once

#include <QString>
#include <QWidget>

template <class Widget> Widget* MakeNamed(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
