#pragma once
// Test data for the transfer benchmarks: a file of `bytes` bytes with a
// pattern that differs per seed, so a mixed-up or truncated transfer shows.
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool WritePatternFile(const QString &path, qint64 bytes, int seed = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk(qMax<qint64>(1, qMin<qint64>(bytes, 4 * 1024 * 1024)), Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 131 + seed + i / 4093) & 0xff);
    for (qint64 left = bytes; left > 0;) {
        const qint64 n = qMin<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}
