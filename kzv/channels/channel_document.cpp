/*
 * Keeps a channel list file as lines, each paired with a lasting id, plus an index by id holding
 * each line's current position, channel number and key. Loading splits the bytes, drops blank
 * lines and calls numberLines, which walks the lines once to assign positions and numbers and,
 * when collecting, gathers group names, providers and sources. The editing methods keep positions
 * and keys in step, while numbers change only when RenumberChannels runs. Saving joins the lines
 * with LF and replaces the file through a temporary file.
 */
#include "kzv/channels/channel_document.h"

#include "kzv/channels/utf8_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <climits>

// Example: "a\r\nb\rc\n" gives a, b and c; "a\n\nb" keeps an empty middle line, and a final line
// end adds no empty line.
QList<QByteArray> SplitListLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    const char *data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            lines.append(QByteArray(data + start, i - start));
            if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(QByteArray(data + start, n - start));
    return lines;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        // Cancelling makes QSaveFile drop the temporary file, so the target stays untouched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ChannelDocument::LoadResult ChannelDocument::LoadFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        // Keep what was shown, numbered afresh (the lines carry no ids in
        // their text, so nothing can be prefixed twice).
        QList<QByteArray> kept;
        kept.reserve(lines_.size());
        for (const BouquetLine &l : std::as_const(lines_))
            kept.append(l.text);
        SetLines(kept);
        // Missing covers only a path that does not exist; a directory or a file that will not open
        // is Unreadable.
        return QFileInfo::exists(path) ? LoadResult::Unreadable : LoadResult::Missing;
    }
    LoadBytes(file.readAll());
    return LoadResult::Loaded;
}

void ChannelDocument::LoadBytes(const QByteArray &bytes)
{
    SetLines(SplitListLines(bytes));
}

void ChannelDocument::SetLines(const QList<QByteArray> &lines)
{
    lines_.clear();
    lines_.reserve(lines.size());
    for (const QByteArray &text : lines) {
        // Blank lines get no id, so ids stay equal to positions right after loading.
        if (TrimmedLine(text).isEmpty())
            continue;
        lines_.append(BouquetLine{int(lines_.size()), text});
    }
    // Every index element starts fresh; numberLines then fills positions, numbers and keys.
    index_.assign(lines_.size(), CHANNEL_INDEX());
    numberLines(false, true);
}

namespace {

// The group number of ":@n Name" when the trimmed text after ':' starts with '@'.
bool groupNumberOf(const QByteArray &name, int *n)
{
    if (!name.startsWith('@'))
        return false;
    *n = NumberValue(QByteArrayView(name).sliced(1));
    return true;
}

// n raised in steps of 10 until it is not below `next` (n not 0).
long long raisedGroupNumber(long long n, long long next)
{
    // Example: n 5 with next 23 adds (23-5+9)/10*10 = 20, giving 25; n 0 stays 0, so numbering
    // restarts at 0.
    if (n != 0 && n < next)
        n += (next - n + 9) / 10 * 10;
    return n;
}

int clampedNumber(long long n)
{
    // Numbers past the int range are held at its ends.
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

} // namespace

void ChannelDocument::numberLines(bool rewriteGroups, bool collect)
{
    if (collect) {
        groupNames_.clear();
        providers_.clear();
        sources_.clear();
    }
    QSet<QByteArray> providerSet, sourceSet;
    QByteArray lastProvider, lastSource;
    bool anyProvider = false, anySource = false;
    CHANNEL_ENTRY entry;
    long long next = 1;
    for (qsizetype k = 0; k < lines_.size(); ++k) {
        BouquetLine &line = lines_[k];
        const QByteArray t = TrimmedLine(line.text);
        // Lines whose id the index does not hold are left out of numbering entirely.
        if (line.id < 0 || size_t(line.id) >= index_.size())
            continue;
        CHANNEL_INDEX &element = index_[line.id];
        element.linePosition = int(k);
        if (t.isEmpty())
            continue;
        if (t.startsWith(':')) {
            const QByteArray name = TrimmedLine(QByteArrayView(t).sliced(1));
            if (collect)
                groupNames_.append(name);
            int n = 0;
            if (groupNumberOf(name, &n)) {
                const long long raised = raisedGroupNumber(n, next);
                // Example: ":@5 News" with running number 23 becomes ":@25 News" when rewriting;
                // while loading the text stays but numbering still continues from 25.
                if (rewriteGroups && raised != n) {
                    const qsizetype blank = name.indexOf(' ');
                    const QByteArray rest = blank < 0 ? QByteArray() : name.mid(blank + 1);
                    // A group without a name keeps none (":@11", not ":@11 1").
                    line.text = ":@" + QByteArray::number(clampedNumber(raised)) +
                                (rest.isEmpty() ? QByteArray() : ' ' + rest);
                }
                next = raised;
            }
            element.channelNumber = 0;
            element.key.clear();
            continue;
        }
        // Channels after a group line without "@n" continue the running number.
        element.channelNumber = clampedNumber(next);
        ++next;
        if (!collect)
            continue;
        ::ParseChannelLine(t, entry);
        element.key = entry.key;
        // Comparing with the previous provider first skips the set lookup for runs from one
        // provider; the set keeps each provider once, in order of first appearance.
        if (!anyProvider || entry.provider != lastProvider) {
            if (!providerSet.contains(entry.provider)) {
                providerSet.insert(entry.provider);
                providers_.append(entry.provider);
            }
            lastProvider = entry.provider;
            anyProvider = true;
        }
        if (!anySource || entry.source != lastSource) {
            if (!sourceSet.contains(entry.source)) {
                sourceSet.insert(entry.source);
                sources_.append(entry.source);
            }
            lastSource = entry.source;
            anySource = true;
        }
    }
    // Sources stay in order of first appearance; the stable sort keeps that order among providers
    // that compare equal.
    if (collect) {
        // Sorted as the user reads them, case-insensitively.
        std::stable_sort(providers_.begin(), providers_.end(), [](const QByteArray &a, const QByteArray &b) {
            return DecodeUtf8Text(a).compare(DecodeUtf8Text(b), Qt::CaseInsensitive) < 0;
        });
    }
}

const CHANNEL_INDEX *ChannelDocument::IndexOf(int id) const
{
    if (id < 0 || size_t(id) >= index_.size())
        return nullptr;
    return &index_[id];
}

int ChannelDocument::ParseChannelLine(int position, CHANNEL_ENTRY &entry) const
{
    // position must lie in 0..LineCount()-1; the entry's number stays as parsed when the id has no
    // index element.
    const BouquetLine &line = lines_[position];
    ::ParseChannelLine(TrimmedLine(line.text), entry);
    if (const CHANNEL_INDEX *element = IndexOf(line.id))
        entry.channelNumber = element->channelNumber;
    return line.id;
}

void ChannelDocument::RenumberChannels()
{
    // Collecting is off, so keys, providers and sources keep what loading found.
    numberLines(true, false);
    // Group captions follow rewritten group lines.
    groupNames_.clear();
    for (const BouquetLine &l : std::as_const(lines_)) {
        const QByteArray t = TrimmedLine(l.text);
        if (t.startsWith(':'))
            groupNames_.append(TrimmedLine(QByteArrayView(t).sliced(1)));
    }
}

int ChannelDocument::FindChannelByKey(const QByteArray &key) const
{
    // Deleted lines keep their key; they must not hide a live channel.
    for (const CHANNEL_INDEX &element : index_) {
        // Scans in id order and returns the first live match, so with duplicate keys the lower id
        // wins.
        if (element.linePosition >= 0 && element.key == key)
            return element.linePosition;
    }
    return -1;
}

int ChannelDocument::GroupCount() const
{
    int count = 0;
    for (const BouquetLine &l : lines_)
        count += IsGroupLine(l.text) ? 1 : 0;
    return count;
}

int ChannelDocument::GroupLineRange(int group, int *first, int *last) const
{
    int count = -1;
    const int n = LineCount();
    for (int p = 0; p < n; ++p) {
        if (!IsGroupLine(lines_[p].text))
            continue;
        if (++count != group)
            continue;
        int f = p, l = p;
        // Example: lines G0, c, c, G1, G2, c: group 0 gives 0 with first 1 and last 2; group 1
        // gives 3 with first and last 3.
        if (p + 1 < n && !IsGroupLine(lines_[p + 1].text)) {
            f = p + 1;
            l = p + 1;
            while (l + 1 < n && !IsGroupLine(lines_[l + 1].text))
                ++l;
        }
        if (first)
            *first = f;
        if (last)
            *last = l;
        return p;
    }
    return n;
}

GroupSelection ChannelDocument::SelectGroup(int group) const
{
    GroupSelection s;
    if (group < 0)
        return s;
    int first = 0, last = 0;
    const int p = GroupLineRange(group, &first, &last);
    if (p >= LineCount())
        return s;
    s.found = true;
    s.groupLine = p;
    s.lastLine = p;
    s.firstLine = p + 1;
    // When the next line is another group line, firstNumber is that line's number, 0 after
    // numbering; a group line that ends the list is used itself.
    const int numberLine = p + 1 < LineCount() ? p + 1 : p;
    if (const CHANNEL_INDEX *element = IndexOf(lines_[numberLine].id))
        s.firstNumber = s.lastNumber = element->channelNumber;
    // An empty group returns with lastLine on the group line and no channels.
    if (first == p)
        return s;
    s.channels.reserve(last - first + 1);
    for (int k = first; k <= last; ++k) {
        GroupChannel c;
        c.position = k;
        c.id = ParseChannelLine(k, c.entry);
        s.lastNumber = c.entry.channelNumber;
        s.lastLine = k;
        s.channels.push_back(std::move(c));
    }
    return s;
}

int ChannelDocument::InsertLine(int position, const QByteArray &text)
{
    position = std::clamp(position, 0, LineCount());
    // Ids are never reused: the new id is the index size, one past every id given out.
    const int id = int(index_.size());
    for (CHANNEL_INDEX &element : index_) {
        if (element.linePosition >= position)
            ++element.linePosition;
    }
    CHANNEL_INDEX element;
    element.linePosition = position;
    // The new line's channel number stays 0 until the caller renumbers.
    if (!IsGroupLine(text)) {
        CHANNEL_ENTRY entry;
        ::ParseChannelLine(TrimmedLine(text), entry);
        element.key = entry.key;
    }
    index_.push_back(element);
    lines_.insert(position, BouquetLine{id, text});
    return id;
}

void ChannelDocument::ReplaceLine(int position, const QByteArray &text)
{
    BouquetLine &line = lines_[position];
    line.text = text;
    // The key follows the line, so a search by key finds the channel as it
    // now is.
    if (size_t(line.id) < index_.size()) {
        CHANNEL_ENTRY entry;
        if (!IsGroupLine(text))
            ::ParseChannelLine(TrimmedLine(text), entry);
        // For a group line the key is taken from an entry left unparsed.
        index_[line.id].key = entry.key;
    }
}

void ChannelDocument::DeleteLine(int position)
{
    if (position < 0 || position >= LineCount())
        return;
    const int id = lines_[position].id;
    lines_.removeAt(position);
    for (CHANNEL_INDEX &element : index_) {
        if (element.linePosition > position)
            --element.linePosition;
    }
    if (size_t(id) < index_.size()) {
        // The element stays so the id remains valid for IndexOf; its key is kept.
        index_[id].linePosition = -1;
        index_[id].channelNumber = 0;
    }
}

void ChannelDocument::MoveLines(int first, int count, int to)
{
    if (count <= 0 || first < 0 || first + count > LineCount())
        return;
    QList<BouquetLine> moved = lines_.mid(first, count);
    lines_.remove(first, count);
    to = std::clamp(to, 0, LineCount());
    for (int k = 0; k < count; ++k)
        lines_.insert(to + k, moved[k]);
    UpdateLinePositions();
}

void ChannelDocument::UpdateLinePositions()
{
    for (qsizetype k = 0; k < lines_.size(); ++k) {
        const int id = lines_[k].id;
        // Deleted ids keep position -1, since only ids of held lines are visited.
        if (id >= 0 && size_t(id) < index_.size())
            index_[id].linePosition = int(k);
    }
}

QByteArray ChannelDocument::ToBytes() const
{
    qsizetype size = 0;
    // Each line adds its length plus one LF, so the buffer is sized once.
    for (const BouquetLine &l : lines_)
        size += l.text.size() + 1;
    QByteArray out;
    out.reserve(size);
    for (const BouquetLine &l : lines_) {
        out += l.text;
        // The last line gets an LF too, so the file ends with a line end.
        out += '\n';
    }
    return out;
}

bool ChannelDocument::WriteChannelFile(const QString &path, QString *error) const
{
    return WriteFileAtomically(path, ToBytes(), error);
}
