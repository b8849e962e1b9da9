/*
 * Function-local statics create each stream on first use and share it program-wide.
 */
#include "outputstreams.h"

#include <QIODevice>

#include <cstdio>

QTextStream &standardOutputStream()
{
    static QTextStream stream(stdout, QIODevice::WriteOnly);
    return stream;
}

QTextStream &standardErrorStream()
{
    static QTextStream stream(stderr, QIODevice::WriteOnly);
    return stream;
}
