#pragma once
// The files of a channel-list set on the PC: channels.conf and the
// alternative lists channels/*.conf of the set folder, a single list file,
// the editor's clipboard file ablage.kzv, and the plain-text pages
// diseqc.conf and fs453/modelines.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Editing modes of the editor.
enum SetEditMode { EditBackup = 0, EditWorkFolder = 1, EditSingleFile = 2 };

// The folder of channels.conf, the channels subfolder and diseqc.conf:
// BaseFolder/vdr with the new receiver layout, BaseFolder/video otherwise.
QString SetFolderOf(const QString &baseFolder, bool newLayout);
// The subfolder of the alternative lists.
QString AlternativeListFolder(const QString &setFolder);

// Names of the lists of a set: "channels.conf" first when it exists, then
// the *.conf files of the channels subfolder, sorted by name.
QStringList ListChoiceNames(const QString &setFolder);
// Path of a list named in the list choice: "channels.conf" at the first
// position is the set folder's own list, every other name lies in the
// channels subfolder; with a single file it lies in the base folder.
QString ListFilePath(int editMode, const QString &setFolder, const QString &baseFolder, const QString &name,
                     int choiceIndex);

// Lines of a list file as read (any line ends), empty lines included.
// Missing or unreadable: false, `lines` untouched.
bool ReadListLines(const QString &path, QList<QByteArray> *lines);

// A new list file's name from what the user typed: cut before the first
// ".conf", made a safe file name, ".conf" appended. Empty when nothing is left.
QString NewBouquetFileName(const QString &typed);
// Contents of a new list: one group named after the file (":" + name up to ".conf").
QByteArray NewBouquetContents(const QString &fileName);
// Creates the new list file; false when it exists or cannot be created.
enum class CreateListResult { Created, Exists, Failed };
CreateListResult CreateBouquetFile(const QString &path, const QString &fileName);

// The clipboard file: ProgramFolder + "ablage.kzv", CR LF line ends.
QString ClipboardFilePath();
bool LoadClipboardFile(const QString &path, QList<QByteArray> *lines);
bool SaveClipboardFile(const QString &path, const QList<QByteArray> &lines, QString *error = nullptr);
// Appends `line` unless an equal line is there; true when it was added.
bool AddClipboardLine(QList<QByteArray> &clipboard, const QByteArray &line);

// The Diseqc and Video pages' files.
QString DiseqcFilePath(const QString &setFolder);
QString ModelinesFilePath(const QString &baseFolder);
// The page's text (any line ends); an empty list when the file is missing.
QStringList LoadTextPage(const QString &path);
// Every line followed by LF alone; written through a temporary file.
bool SaveTextPage(const QString &path, const QStringList &lines, QString *error = nullptr);
// The preset lines of "Optimierte Werte".
QStringList OptimizedModelines();
