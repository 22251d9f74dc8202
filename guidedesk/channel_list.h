#pragma once
// Reading the channel list (LSTC) for the channel page, finding the row of a
// channel number, and the channel logo files.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct GuideChannel
{
    int number = 0;
    QString name;      // the cut name, as shown
    QString source;    // field 3, such as S19.2E
    QString channelId; // <source>-<NID>-<TID>-<SID>
};

struct ChannelListReply
{
    QVector<GuideChannel> channels;
    QStringList channelIds;   // <channel ID>:<number> <name>, one per channel
    QStringList channelNames; // <number> <name>
    // A line without a channel number (an error line, "#END" of a reply
    // cut short) ended the list; the channels before it stay.
    bool failed = false;
};

// The display name of a channels.conf name field: cut before the first ';',
// then the first '|', then the first ','.
QString CutChannelName(const QString &nameField);

ChannelListReply ParseChannelListReply(const QStringList &reply);

// The row of `number` in a list of `rowCount` rows whose numbers `numberAt`
// gives: the search starts at row number - 1 (or the last row when the list
// is shorter) and steps towards the first row. -1 when no row has it.
int FindChannelRow(int rowCount, const std::function<int(int)> &numberAt, int number);

// The file name (without folder and ".bmp") of a channel's logo: the name in
// lower case up to ',' or '(' and at most 63 characters, keeping only
// digits, a..z, ä, ö and ü.
QString ChannelLogoKey(const QString &name);

// `programFolder` + "Senderlogos/TV/" + key + ".bmp" when that file exists,
// else an empty text.
QString ChannelLogoFile(const QString &programFolder, const QString &name);

// Whether an LSTE channel line's ID (which may carry a fifth part, the RID)
// names the channel whose LSTC ID is `channelId`.
bool SameChannelId(const QString &lsteId, const QString &channelId);
