/*
 * Keeps an ini file as a vector of parsed lines, and re-reads it from disk whenever its size or
 * modification time differs from what was last loaded or saved. Every public read first calls
 * reloadIfChanged and then searches lines_ through findSection, sectionEnd and findKey. Every
 * write reloads, edits lines_ in place and rewrites the whole file through save. Comment and
 * unrecognised lines are kept as Other lines and written back verbatim, while section and key
 * lines are rebuilt from their trimmed name and value.
 */
#include "platform/ini_file.h"

#include "platform/box_names.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Section and key lookups ignore case, so "Port" and "PORT" name the same key.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Accepts an optional sign, then either "$" or "0x" followed by hex digits, or plain ASCII decimal
// digits. For example, " -$1F " gives -31 and "0x10" gives 16, while "12a", "" or "3000000000"
// (beyond int) return false and leave out untouched.
bool parseInteger(const QString &text, int &out)
{
    QString t = text.trimmed();
    bool ok = false;
    qlonglong v;
    bool negative = t.startsWith('-');
    QString digits = (negative || t.startsWith('+')) ? t.mid(1) : t;
    if (digits.startsWith('$'))
        v = digits.mid(1).toLongLong(&ok, 16);
    else if (digits.startsWith("0x", Qt::CaseInsensitive))
        v = digits.mid(2).toLongLong(&ok, 16);
    else {
        // Only ASCII digits pass, so other Unicode digits and inner blanks or signs, as in "+-5",
        // are refused before conversion.
        for (QChar c : digits)
            if (!c.isDigit() || c.unicode() > 0x7F)
                return false;
        v = digits.toLongLong(&ok, 10);
    }
    if (!ok || digits.isEmpty())
        return false;
    if (negative)
        v = -v;
    // The range is checked after the sign is applied, so -2147483648 is accepted although its
    // magnitude alone exceeds INT_MAX.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

// Such characters would split a line or cut it short in the written file, so names and values
// containing them are refused.
bool hasLineBreakOrNul(const QString &text)
{
    for (QChar c : text)
        if (c == '\r' || c == '\n' || c.isNull())
            return true;
    return false;
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(fileName_);
}

// A name must survive the parser in reloadIfChanged: '=' would move the key/value split, brackets
// would turn the line into a section, and a leading ';' would make it a comment.
bool IniFile::isValidName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || hasLineBreakOrNul(t))
        return false;
    return !t.contains('=') && !t.contains('[') && !t.contains(']') && !t.startsWith(';');
}

// A missing file maps to -1/-1, which matches the initial state, so until the file exists lines_
// stays empty and nothing is read. Any change of size or time discards all lines, in-memory edits
// included, and parses the file from scratch.
void IniFile::reloadIfChanged() const
{
    QFileInfo info(fileName_);
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    if (size == loadedSize_ && modified == loadedModified_)
        return;
    loadedSize_ = size;
    loadedModified_ = modified;
    lines_.clear();
    lineEnd_ = "\n";
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // The line end for the whole file comes from its first LF: CR LF if a CR precedes it, else LF.
    // A file that starts with LF keeps LF.
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf > 0 && bytes[firstLf - 1] == '\r')
        lineEnd_ = "\r\n";
    for (QByteArray rawLine : bytes.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        const QString text = DecodeBoxText(rawLine);
        const QString t = text.trimmed();
        // A section name is the trimmed text between '[' and the first ']'; anything after ']' is
        // lost when save rebuilds the line. For example, "[ Net ] x" gives the name "Net".
        if (t.startsWith('[') && t.contains(']')) {
            lines_.push_back({Line::Section, t.mid(1, t.indexOf(']') - 1).trimmed(), {}, text});
        } else if (!t.startsWith(';') && t.indexOf('=') > 0) {
            // The split is at the first '=', and the indexOf > 0 test excludes lines that start
            // with '='. So " Host = a=b " gives the key "Host" and the value "a=b".
            const int eq = t.indexOf('=');
            lines_.push_back({Line::Key, t.left(eq).trimmed(), t.mid(eq + 1).trimmed(), text});
        } else {
            lines_.push_back({Line::Other, {}, {}, text});
        }
    }
    // split() leaves one empty piece after the final line end
    if (!lines_.empty() && lines_.back().kind == Line::Other && lines_.back().raw.isEmpty())
        lines_.pop_back();
}

// Rebuilds the whole file from lines_, appending lineEnd_ after every line including the last. It
// writes through QSaveFile, so the old file is replaced only at commit.
bool IniFile::save()
{
    QByteArray out;
    for (const Line &l : lines_) {
        switch (l.kind) {
        case Line::Section:
            out += '[' + l.name.toUtf8() + ']';
            break;
        case Line::Key:
            out += l.name.toUtf8() + '=' + l.value.toUtf8();
            break;
        case Line::Other:
            out += l.raw.toUtf8();
            break;
        }
        out += lineEnd_;
    }
    QSaveFile f(fileName_);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        // No real size or time equals -2, so the next reloadIfChanged re-reads the file and
        // discards the edit that failed to save.
        loadedSize_ = loadedModified_ = -2; // force a reload of what is really there
        return false;
    }
    // Recording the just-written size and time keeps the next reloadIfChanged from re-parsing the
    // file this object wrote itself.
    QFileInfo info(fileName_);
    loadedSize_ = info.size();
    loadedModified_ = info.lastModified().toMSecsSinceEpoch();
    return true;
}

int IniFile::findSection(const QString &section) const
{
    const QString s = section.trimmed();
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, s))
            return int(i);
    return -1;
}

// Returns the index of the next section line after sectionLine, or lines_.size() for the last
// section. Every line in between, comments and blank lines included, belongs to that section.
int IniFile::sectionEnd(int sectionLine) const
{
    size_t i = size_t(sectionLine) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return int(i);
}

// Searches only the first section with that name, so a key that appears only in a later duplicate
// of the section is reported as absent.
int IniFile::findKey(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    if (s < 0)
        return -1;
    const QString k = key.trimmed();
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key && sameName(lines_[i].name, k))
            return i;
    return -1;
}

// A present key with an empty value returns the empty text, not the default.
QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    reloadIfChanged();
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : lines_[i].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value;
    // A missing key reads as an empty text, which fails to parse and so yields the default, as
    // does any non-numeric value.
    return parseInteger(readString(section, key, QString()), value) ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any non-zero number reads as true. A missing or non-numeric value falls back to the default,
    // which is passed in as 1 or 0.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Validation happens before reloading, so an invalid name or value leaves both lines_ and the
    // file untouched.
    if (!isValidName(section) || !isValidName(key) || hasLineBreakOrNul(value))
        return false;
    reloadIfChanged();
    // Values are trimmed on write as on read, so a value with outer blanks reads back without
    // them.
    const QString v = value.trimmed();
    const int k = findKey(section, key);
    if (k >= 0) {
        lines_[k].value = v;
    } else {
        int s = findSection(section);
        // A new section is appended at the end of the file, with the key as its only line.
        if (s < 0) {
            lines_.push_back({Line::Section, section.trimmed(), {}, {}});
            lines_.push_back({Line::Key, key.trimmed(), v, {}});
        } else {
            // after the section's last key, before trailing blank lines
            int at = sectionEnd(s);
            // Steps back over blank Other lines but stops at a comment or key, and never goes
            // before s + 1. Example: section at 0, key at 1, blank at 2, next section at 3;
            // sectionEnd gives 3, at becomes 2, and the new key goes between the old key and the
            // blank line.
            while (at > s + 1 && lines_[at - 1].kind == Line::Other && lines_[at - 1].raw.trimmed().isEmpty())
                --at;
            lines_.insert(lines_.begin() + at, Line{Line::Key, key.trimmed(), v, {}});
        }
    }
    // The file is rewritten even when the value did not change.
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    // Writes decimal text, which parseInteger reads back unchanged.
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    reloadIfChanged();
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    reloadIfChanged();
    return findKey(section, key) >= 0;
}

// Key names come from the first section of that name only, in file order, and a duplicated key is
// listed each time it occurs.
QStringList IniFile::readSection(const QString &section) const
{
    reloadIfChanged();
    QStringList keys;
    const int s = findSection(section);
    if (s < 0)
        return keys;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key)
            keys << lines_[i].name;
    return keys;
}

QStringList IniFile::readSections() const
{
    reloadIfChanged();
    QStringList sections;
    // A section name that occurs more than once is listed once per occurrence.
    for (const Line &l : lines_)
        if (l.kind == Line::Section)
            sections << l.name;
    return sections;
}

bool IniFile::eraseSection(const QString &section)
{
    reloadIfChanged();
    bool erased = false;
    // duplicates go too, so an erased section cannot reappear from a copy
    for (int s = findSection(section); s >= 0; s = findSection(section)) {
        // Each pass re-finds the first match, because erasing shifts the indices. The erased range
        // runs from the header to the next section line, so comments and blank lines inside the
        // section go as well.
        lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
        erased = true;
    }
    // When there is nothing to erase, the call counts as success and does not touch the file.
    return erased ? save() : true;
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    reloadIfChanged();
    // Only the first matching key in the first matching section is removed. A missing key counts
    // as success without a write.
    const int k = findKey(section, key);
    if (k < 0)
        return true;
    lines_.erase(lines_.begin() + k);
    return save();
}
