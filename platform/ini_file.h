#pragma once
// Ini files with the semantics the programs' settings always had:
//   - sections in brackets, one "key=value" per line;
//   - section and key names compare case-insensitively, blanks around them
//     and around values are ignored; the first of duplicate sections or
//     keys is the one read and written;
//   - values are stored as they are (no quoting or escaping);
//   - integers are decimal text (also "$1F" / "0x1F"); a value that is not
//     a number reads as the default; bools are written "1"/"0" and read as
//     true for any non-zero number;
//   - lines that are not sections or keys (comments, junk) are kept.
// Every write reaches the disk at once, through a temporary file that is
// renamed over the old one, so a crash never leaves half a file.
// Reading accepts LF and CR LF line ends and both UTF-8 and Latin-1 text
// (files written by older versions load unchanged); writing uses UTF-8 and
// keeps the line end the file had (LF for a new file).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return fileName_; }
    bool exists() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Each write returns false (and changes nothing) for a name or value that
    // the file format cannot hold, or when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSection(const QString &section) const;   // key names in file order
    QStringList readSections() const;
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

    // Names that may stand in the file as section or key.
    static bool isValidName(const QString &name);

private:
    struct Line
    {
        enum Kind { Section, Key, Other } kind;
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed
        QString raw;    // the line as read, for Other lines
    };

    void reloadIfChanged() const;
    bool save();
    // index of the section line, or -1; and the end of that section's lines
    int findSection(const QString &section) const;
    int sectionEnd(int sectionLine) const;
    int findKey(const QString &section, const QString &key) const;

    QString fileName_;
    mutable std::vector<Line> lines_;
    mutable QByteArray lineEnd_ = "\n";
    mutable qint64 loadedSize_ = -1;
    mutable qint64 loadedModified_ = -1;
};
