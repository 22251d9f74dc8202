/*
 * Turns an SVDRP LSTC reply into the rows of the channel page and the channel ID and name lists
 * kept beside them, and provides the small lookups that go with the list: the row of a channel
 * number, the file of a channel's logo, and whether an LSTE channel ID names an LSTC channel.
 * ParseChannelListReply relies on ParseLstcLine for each line and on CutChannelName for the shown
 * name. The other functions are independent.
 */
#include "guidedesk/channel_list.h"

#include "svdrp/svdrp_replies.h"

#include <QFileInfo>
#include <QLocale>

QString CutChannelName(const QString &nameField)
{
    QString name = nameField;
    // Each cut works on the text the previous one left, so "Das Erste;ARD|x,y" becomes "Das Erste"
    // after ';' and the later stops find nothing.
    for (QChar stop : {QLatin1Char(';'), QLatin1Char('|'), QLatin1Char(',')}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0)
            name.truncate(at);
    }
    return name;
}

ChannelListReply ParseChannelListReply(const QStringList &reply)
{
    ChannelListReply result;
    result.channels.reserve(reply.size());
    result.channelIds.reserve(reply.size());
    result.channelNames.reserve(reply.size());
    for (const QString &line : reply) {
        const auto parsed = ParseLstcLine(line);
        // The first line that does not parse ends the list; the channels already read stay in all
        // three lists, which stay the same length.
        if (!parsed) {
            result.failed = true;
            break;
        }
        GuideChannel c;
        c.number = parsed->number;
        c.name = CutChannelName(parsed->nameField);
        c.source = parsed->source;
        c.channelId = parsed->channelId();
        // For channel 3 "ZDF" with ID "S19.2E-1-1079-28006" this gives "3 ZDF" and
        // "S19.2E-1-1079-28006:3 ZDF".
        const QString numbered = QString::number(c.number) + QLatin1Char(' ') + c.name;
        result.channelIds.append(c.channelId + QLatin1Char(':') + numbered);
        result.channelNames.append(numbered);
        result.channels.append(std::move(c));
    }
    return result;
}

int FindChannelRow(int rowCount, const std::function<int(int)> &numberAt, int number)
{
    if (rowCount <= 0 || number <= 0)
        return -1;
    // With 500 rows and number 12 the search begins at row 11; with 5 rows it begins at row 4, and
    // it walks down to row 0.
    for (int row = std::min(number - 1, rowCount - 1); row >= 0; --row) {
        if (numberAt(row) == number)
            return row;
    }
    return -1;
}

QString ChannelLogoKey(const QString &name)
{
    const QString lower = QLocale().toLower(name);
    QString key;
    // The 63-character limit counts characters read, including dropped ones, so "RTL (Austria)"
    // gives "rtl" and "Sat.1 Gold" gives "sat1gold".
    for (qsizetype i = 0; i < lower.size() && i < 63; ++i) {
        const QChar c = lower[i];
        if (c == QLatin1Char(',') || c == QLatin1Char('('))
            break;
        const char16_t u = c.unicode();
        // Only these characters of the lowered text are kept; spaces, dots, dashes and other
        // letters are dropped.
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || u == u'ä' || u == u'ö' || u == u'ü')
            key += c;
    }
    return key;
}

QString ChannelLogoFile(const QString &programFolder, const QString &name)
{
    const QString path = programFolder + QStringLiteral("Senderlogos/TV/") + ChannelLogoKey(name) + QStringLiteral(".bmp");
    // An empty result tells the caller to show the placeholder instead of a picture.
    return QFileInfo(path).isFile() ? path : QString();
}

bool SameChannelId(const QString &lsteId, const QString &channelId)
{
    // The extra part must follow a '-', so "S19.2E-1-1079-28006-1" matches "S19.2E-1-1079-28006"
    // but "S19.2E-1-1079-280061" does not. An empty channelId never matches.
    return !channelId.isEmpty()
        && (lsteId == channelId || (lsteId.startsWith(channelId) && lsteId.at(channelId.size()) == QLatin1Char('-')));
}
