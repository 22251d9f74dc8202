/*
 * Writes and reads whole files by name inside the test's temporary folder; on an open failure each
 * returns an empty value.
 */
#include "temp_folder.h"

#include <QFile>

QString TempFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return f.fileName();
}

QByteArray TempFolder::read(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
