/*
 * Splits a channels.conf line into the fields of CHANNEL_ENTRY, derives the channel key and type
 * from them, and composes an entry back into a line. Every field keeps its raw bytes; NumberValue,
 * NumberText and caNumberOf give the number values that the key, the type and the CA number need.
 * ParseChannelLine fills the text fields first and only then calls ChannelKeyOf and
 * ChannelTypeOfKey, so key and type always match the fields just read.
 */
#include "kzv/channels/channel_line.h"

#include <algorithm>
#include <climits>

int NumberValue(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Text after the digits is ignored: "  -12ab" gives -12 and "160+20" gives 160.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Once clamped, the next step starts again from INT_MAX, so the long long never overflows
        // however many digits follow, and "99999999999" yields INT_MAX.
        if (value > INT_MAX) {
            value = INT_MAX;
            // keep skipping digits; the value stays clamped
        }
    }
    return negative ? int(-value) : int(value);
}

QByteArray NumberText(QByteArrayView text)
{
    return QByteArray::number(NumberValue(text));
}

QByteArray TrimmedLine(QByteArrayView text)
{
    qsizetype begin = 0, end = text.size();
    // Bytes are compared unsigned, so UTF-8 bytes at or above 0x80 count as text and are kept.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

bool IsGroupLine(QByteArrayView line)
{
    for (char c : line) {
        // The first byte above 0x20 decides: "  :News" is a group line, and a line of only blanks
        // is not.
        if (static_cast<unsigned char>(c) > 0x20)
            return c == ':';
    }
    return false;
}

QByteArray ChannelKeyOf(QByteArrayView source, QByteArrayView frequency, QByteArrayView vpid,
                        QByteArrayView apid)
{
    QByteArray middle = source.toByteArray() + ':' + NumberText(frequency);
    // Key prefixes: "0:" when both PIDs are non-zero, "1:" when only the APID is, "2:" otherwise.
    // Source S1, frequency "011836", VPID "5101=27" and APID "5102" give "0:S1:11836:5101". With
    // VPID "0" the same fields give "1:S1:11836:5102", where the APID stays raw.
    if (NumberValue(apid) != 0) {
        if (NumberValue(vpid) != 0)
            return "0:" + middle + ':' + NumberText(vpid);
        return "1:" + middle + ':' + apid.toByteArray();
    }
    return "2:" + middle + ':' + NumberText(vpid) + ':' + apid.toByteArray();
}

int ChannelTypeOfKey(QByteArrayView key)
{
    if (key.startsWith('0'))
        return ChannelTv;
    if (key.startsWith('1'))
        return ChannelRadio;
    return ChannelOther;
}

namespace {

// The receiver writes CA system ids in hexadecimal: "D05" is a CA system,
// not a free channel. The leading-number value holds for everything else
// ("0" free, "1" to "3" a CAM slot, "1702" a system).
int caNumberOf(QByteArrayView field)
{
    // A decimal-looking value wins: "1702" gives 1702 and "2" gives 2.
    const int value = NumberValue(field);
    if (value != 0)
        return value;
    // Only the part before the first comma is read as hexadecimal. "D05,100" gives 0xD05, which is
    // 3333, and larger values are clamped to INT_MAX. An empty or non-hex part gives 0.
    const QByteArray first = TrimmedLine(field.first(field.indexOf(',') < 0 ? field.size() : field.indexOf(',')));
    bool ok = false;
    const qulonglong hex = first.toULongLong(&ok, 16);
    return ok && hex != 0 ? int(std::min<qulonglong>(hex, INT_MAX)) : 0;
}

} // namespace

int ParseChannelLine(QByteArrayView line, CHANNEL_ENTRY &entry)
{
    // channelNumber survives the reset. Every other field starts empty, so a short line keeps no
    // values from the previous parse of the same entry.
    const int keptNumber = entry.channelNumber;
    entry = CHANNEL_ENTRY();
    entry.channelNumber = keptNumber;

    QByteArrayView remaining = line;
    int i = 0;
    for (;;) {
        const qsizetype colon = remaining.indexOf(':');
        const QByteArrayView field = colon < 0 ? remaining : remaining.first(colon);
        const QByteArrayView after = colon < 0 ? QByteArrayView() : remaining.sliced(colon + 1);
        // Indexes 0..12 are the 13 fields of a channel line; after the 13th the loop stops.
        switch (i) {
        case 0: {
            // Only the first ';' splits name from provider; any later ';' stays in the provider.
            const qsizetype semi = field.indexOf(';');
            entry.name = (semi < 0 ? field : field.first(semi)).toByteArray();
            if (semi >= 0)
                entry.provider = field.sliced(semi + 1).toByteArray();
            break;
        }
        case 1: entry.frequency = field.toByteArray(); break;
        case 2: entry.parameters = field.toByteArray(); break;
        case 3:
            entry.source = field.toByteArray();
            // rest keeps everything after the source field as one unparsed string.
            entry.rest = after.toByteArray();
            break;
        case 4: entry.symbolRate = field.toByteArray(); break;
        case 5: entry.vpid = field.toByteArray(); break;
        case 6: entry.apid = field.toByteArray(); break;
        case 7: entry.tpid = field.toByteArray(); break;
        case 8:
            entry.ca = field.toByteArray();
            entry.caNumber = caNumberOf(field);
            break;
        case 9: entry.sid = field.toByteArray(); break;
        case 10: entry.nid = field.toByteArray(); break;
        case 11: entry.tid = field.toByteArray(); break;
        case 12:
            entry.rid = field.toByteArray();
            // tail keeps its leading ':' so ComposeChannelLine can append it as it is.
            if (colon >= 0)
                entry.tail = remaining.sliced(colon).toByteArray();
            break;
        default: break;
        }
        ++i;
        if (colon < 0 || i > 12)
            break;
        remaining = after;
    }
    // Fields seen plus the colons in tail: a 14-field line ends with i = 13 and tail ":x", giving
    // 14, and a line without any ':' gives 1.
    entry.fieldCount = i + (entry.tail.isEmpty() ? 0 : int(entry.tail.count(':')));
    entry.key = ChannelKeyOf(entry.source, entry.frequency, entry.vpid, entry.apid);
    entry.type = ChannelTypeOfKey(entry.key);
    return 0;
}

QByteArray ComposeChannelLine(const CHANNEL_ENTRY &e)
{
    QByteArray out;
    // The extra 64 bytes are only a capacity hint for the separators and the short numeric fields.
    out.reserve(e.name.size() + e.provider.size() + e.parameters.size() + e.apid.size() + 64);
    out += e.name;
    // The ';' is written even with an empty provider, so "Name" parsed from a line without ';'
    // comes back as "Name;".
    out += ';';
    out += e.provider;
    // PID, CA and number fields that are empty (a short line, a cleared
    // field) are written "0": the receiver cannot read an empty one.
    const struct
    {
        const QByteArray *text;
        bool zeroWhenEmpty;
    } fields[] = {{&e.frequency, true}, {&e.parameters, false}, {&e.source, false}, {&e.symbolRate, true},
                  {&e.vpid, true},      {&e.apid, true},        {&e.tpid, true},    {&e.ca, true},
                  {&e.sid, true},       {&e.nid, true},         {&e.tid, true},     {&e.rid, true}};
    for (const auto &f : fields) {
        out += ':';
        // The test uses the trimmed text, so a field of blanks also becomes "0". Parameters and
        // source are written as they are, even when empty.
        if (f.zeroWhenEmpty && TrimmedLine(*f.text).isEmpty())
            out += '0';
        else
            out += *f.text;
    }
    out += e.tail;
    return out;
}

char PolarisationOf(QByteArrayView parameters)
{
    if (parameters.isEmpty())
        return 0;
    char c = parameters[0];
    // Only ASCII lower case is raised: 'h' gives 'H', while a first byte such as 'C' or a digit
    // gives 0.
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    return (c == 'H' || c == 'V' || c == 'L' || c == 'R') ? c : 0;
}
