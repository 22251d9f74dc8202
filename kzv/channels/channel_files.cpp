/*
 * Maps a channel-list set onto paths and does the file work behind the editor: picking the set
 * folder from the layout, listing and locating lists, reading list lines, creating a new list file
 * holding one group line, and loading and saving the clipboard and the plain-text pages.
 * SetFolderOf and AlternativeListFolder give the folders that ListChoiceNames and ListFilePath
 * build on, so a name's position in the list choice decides where it is read from. Reads go
 * through ReadListLines, and saves of the clipboard and the text pages go through
 * WriteFileAtomically.
 */
#include "kzv/channels/channel_files.h"

#include "kzv/channels/channel_document.h"
#include "kzv/channels/utf8_text.h"
#include "platform/paths.h"
#include "platform/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SetFolderOf(const QString &baseFolder, bool newLayout)
{
    return QDir(baseFolder).filePath(newLayout ? QStringLiteral("vdr") : QStringLiteral("video"));
}

QString AlternativeListFolder(const QString &setFolder)
{
    return QDir(setFolder).filePath(QStringLiteral("channels"));
}

QStringList ListChoiceNames(const QString &setFolder)
{
    QStringList names;
    // The set folder's channels.conf is listed first only when it is a regular file; a folder of
    // that name is not offered.
    if (QFileInfo(QDir(setFolder).filePath(QStringLiteral("channels.conf"))).isFile())
        names.append(QStringLiteral("channels.conf"));
    QDir lists(AlternativeListFolder(setFolder));
    lists.setNameFilters({QStringLiteral("*.conf")});
    // Hidden and system files are included so every *.conf on disk is offered, while QDir::Files
    // keeps subfolders out.
    lists.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    lists.setSorting(QDir::Name | QDir::IgnoreCase);
    names += lists.entryList();
    return names;
}

QString ListFilePath(int editMode, const QString &setFolder, const QString &baseFolder, const QString &name,
                     int choiceIndex)
{
    // EditSingleFile and any higher mode ignore the set folder and the choice position: the list
    // lies next to the opened file.
    if (editMode >= EditSingleFile)
        return QDir(baseFolder).filePath(name);
    // Only a "channels.conf" at index 0 is the set folder's own list. With choices [channels.conf,
    // a.conf, channels.conf], index 2 resolves to channels/channels.conf.
    if (choiceIndex == 0 && name == QLatin1String("channels.conf"))
        return QDir(setFolder).filePath(name);
    return QDir(AlternativeListFolder(setFolder)).filePath(name);
}

bool ReadListLines(const QString &path, QList<QByteArray> *lines)
{
    QFile file(path);
    // The isFile check keeps a folder of that name from being opened. On any failure `lines` is
    // left as it was, so callers keep their previous contents.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *lines = SplitListLines(file.readAll());
    return true;
}

QString NewBouquetFileName(const QString &typed)
{
    QString name = typed.trimmed();
    // Everything from the first ".conf" on is dropped, wherever it occurs: "News.conf.old" becomes
    // "News" before SafeLocalName.
    const qsizetype conf = name.indexOf(QLatin1String(".conf"));
    if (conf >= 0)
        name.truncate(conf);
    name = name.trimmed();
    // A blank name, or one that was only ".conf", yields an empty string, which callers take as
    // nothing to create.
    if (name.isEmpty())
        return {};
    // The name becomes one file in the lists folder, never a path elsewhere.
    return SafeLocalName(name) + QStringLiteral(".conf");
}

QByteArray NewBouquetContents(const QString &fileName)
{
    QString name = fileName;
    const qsizetype conf = name.indexOf(QLatin1String(".conf"));
    if (conf >= 0)
        name.truncate(conf);
    // "Sport.conf" gives ":Sport", a single group line with no line end.
    return ':' + name.toUtf8();
}

CreateListResult CreateBouquetFile(const QString &path, const QString &fileName)
{
    // An existing path, file or folder, is reported before any open, so nothing on disk is
    // touched.
    if (QFileInfo::exists(path))
        return CreateListResult::Exists;
    QFile file(path);
    // NewOnly makes the open fail rather than truncate a file that appeared after the check. The
    // second exists() tells that case apart from a real failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path) ? CreateListResult::Exists : CreateListResult::Failed;
    const QByteArray contents = NewBouquetContents(fileName);
    // A short write would leave a partial list, so the file is closed and removed and Failed is
    // returned.
    if (file.write(contents) != contents.size()) {
        file.close();
        file.remove();
        return CreateListResult::Failed;
    }
    return CreateListResult::Created;
}

QString ClipboardFilePath()
{
    // The file name is appended to ProgramFolder() as it stands, with no separator added here.
    return ProgramFolder() + QStringLiteral("ablage.kzv");
}

bool LoadClipboardFile(const QString &path, QList<QByteArray> *lines)
{
    return ReadListLines(path, lines);
}

bool SaveClipboardFile(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    QByteArray bytes;
    for (const QByteArray &line : lines) {
        // Each line ends in CR LF, the last one included.
        bytes += line;
        bytes += "\r\n";
    }
    return WriteFileAtomically(path, bytes, error);
}

bool AddClipboardLine(QList<QByteArray> &clipboard, const QByteArray &line)
{
    // The comparison is exact bytes, so lines that differ only in blanks count as different.
    if (clipboard.contains(line))
        return false;
    clipboard.append(line);
    return true;
}

QString DiseqcFilePath(const QString &setFolder)
{
    return QDir(setFolder).filePath(QStringLiteral("diseqc.conf"));
}

QString ModelinesFilePath(const QString &baseFolder)
{
    return QDir(baseFolder).filePath(QStringLiteral("fs453/modelines"));
}

QStringList LoadTextPage(const QString &path)
{
    QList<QByteArray> lines;
    QStringList text;
    if (!ReadListLines(path, &lines))
        return text;
    // Each raw line is decoded on its own; an unreadable file gives the same empty list as an
    // empty one.
    for (const QByteArray &line : std::as_const(lines))
        text.append(DecodeUtf8Text(line));
    return text;
}

bool SaveTextPage(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        // The lines end in LF alone, unlike the clipboard's CR LF.
        bytes += '\n';
    }
    return WriteFileAtomically(path, bytes, error);
}

QStringList OptimizedModelines()
{
    return {QStringLiteral("n 20"), QStringLiteral("f 4"),          QStringLiteral("o 655"), QStringLiteral("c 999"),
            QStringLiteral("b 270"), QStringLiteral("wf 4e 236 2"), QStringLiteral("q")};
}
