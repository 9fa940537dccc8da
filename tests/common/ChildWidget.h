#pragma once

// A window's control by object name. A missing control stops the test run with
// its name: a renamed widget must fail loudly, not as a null pointer later.

#include <QObject>
#include <QtGlobal>

template <typename W = QWidget> W *child(QObject *parent, const char *name)
{
    W *widget = parent->findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s named %s in %s", W::staticMetaObject.className(), name, qPrintable(parent->objectName()));
    return widget;
}
