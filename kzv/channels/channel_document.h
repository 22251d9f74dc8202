#pragma once
// The channel list the editor shows: its lines, their ids and the id index
// with line positions, channel numbers and keys.
//
// Every line keeps an id for as long as it lives; right after loading the
// ids equal the positions, a line added later takes the next free id, and a
// deleted line's id stays in the index with line position -1. The id is
// held beside the line, never inside its text, so a line's bytes are always
// the line proper and are written back exactly as read unless an edit
// replaced them.
//
// Channel numbers follow the group lines: ":@n Name" makes the next channel
// number n; when n is not 0 but below the running number, it is raised in
// steps of 10 until it is not below it. Loading never rewrites a group line;
// RenumberChannels writes a raised number back into it.
#include "kzv/channels/channel_line.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

struct CHANNEL_INDEX
{
    int mark = 0;          // always 0
    int linePosition = 0;  // current index of the line; -1 once deleted
    int channelNumber = 0; // 0 for group lines
    QByteArray key;        // channel key; empty for group lines
};

struct BouquetLine
{
    int id = 0;
    QByteArray text; // the line as read (untrimmed) or as composed
};

// One channel of a group, as the group's channel list shows it.
struct GroupChannel
{
    int position = 0;
    int id = 0;
    CHANNEL_ENTRY entry; // parsed, with its channel number
};

// The selected group: its lines and the numbers of its first and last channel.
struct GroupSelection
{
    bool found = false;
    int groupLine = 0;   // position of the group line
    int firstLine = 0;   // position just after the group line
    int lastLine = 0;    // position of the last channel, or of the group line when empty
    int firstNumber = 0;
    int lastNumber = 0;
    std::vector<GroupChannel> channels;
};

class ChannelDocument
{
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    // Reads a list file (any line ends; empty lines dropped) and numbers it.
    // A missing or unreadable file keeps the lines held before, with fresh ids.
    LoadResult LoadFile(const QString &path);
    // The same from the file's bytes.
    void LoadBytes(const QByteArray &bytes);
    // Lines as given (empty lines dropped), numbered afresh.
    void SetLines(const QList<QByteArray> &lines);

    // What loading found, for the group list and the filter choices.
    const QList<QByteArray> &GroupNames() const { return groupNames_; } // trimmed text after ':'
    const QList<QByteArray> &Providers() const { return providers_; }   // distinct, sorted
    const QList<QByteArray> &Sources() const { return sources_; }       // distinct, in list order

    int LineCount() const { return int(lines_.size()); }
    const QList<BouquetLine> &Lines() const { return lines_; }
    const QByteArray &LineText(int position) const { return lines_[position].text; }
    int LineId(int position) const { return lines_[position].id; }
    bool IsGroupAt(int position) const { return IsGroupLine(lines_[position].text); }
    const std::vector<CHANNEL_INDEX> &ChannelIndex() const { return index_; }
    // Element of an id, nullptr for an id the index does not hold.
    const CHANNEL_INDEX *IndexOf(int id) const;

    // Parses the channel line at `position` into `entry`, sets the entry's
    // channel number from the line's index element and returns the line's id.
    int ParseChannelLine(int position, CHANNEL_ENTRY &entry) const;

    // Recomputes line positions and channel numbers from the lines; a group
    // number that had to be raised is written into its group line.
    void RenumberChannels();
    // Line position of the live channel with this key, -1 when none.
    int FindChannelByKey(const QByteArray &key) const;
    // Position of group `group`'s line (0-based count of group lines); first
    // and last get the range of its channels (both the group line's position
    // when it has none). Not found: the line count, first and last untouched.
    int GroupLineRange(int group, int *first = nullptr, int *last = nullptr) const;
    int GroupCount() const;
    // The group's channels with their numbers (the group's channel list).
    GroupSelection SelectGroup(int group) const;

    // Editing primitives; each keeps ids, positions and the index in step.
    // The caller renumbers after structural changes.
    int InsertLine(int position, const QByteArray &text); // returns the new id
    int AppendLine(const QByteArray &text) { return InsertLine(LineCount(), text); }
    void ReplaceLine(int position, const QByteArray &text); // keeps the id
    void DeleteLine(int position);                            // id marked deleted
    // Moves the lines [first, first + count) so that they start at `to`
    // (a position in the list without them).
    void MoveLines(int first, int count, int to);
    // Sets each live id's line position from the lines.
    void UpdateLinePositions();

    // The file's bytes: every line followed by LF.
    QByteArray ToBytes() const;
    // Writes ToBytes to a temporary file beside `path` and renames it over
    // the list, so a failed write leaves the old list whole. False on failure
    // with the reason in *error.
    bool WriteChannelFile(const QString &path, QString *error = nullptr) const;

private:
    void numberLines(bool rewriteGroups, bool collect);

    QList<BouquetLine> lines_;
    std::vector<CHANNEL_INDEX> index_;
    QList<QByteArray> groupNames_, providers_, sources_;
};

// Splits file bytes into lines at LF, CR LF or a lone CR.
QList<QByteArray> SplitListLines(const QByteArray &bytes);
// Writes `bytes` to `path` through a temporary file and a rename.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
