#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempFolder
{
public:
    TempFolder() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Writes raw bytes to a file in the folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir dir_;
};
