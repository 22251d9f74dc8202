/*
 * Builds the three base folders as paths ending in "/", so callers can append a file name
 * directly. Only ProgramFolder creates its folder, including any missing parents.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString ProgramFolder()
{
    QString folder = qEnvironmentVariable("KZV_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + "/.config/kzv";
    QDir().mkpath(folder);
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString ExecutableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString HomeFolder()
{
    QString folder = QDir::homePath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
