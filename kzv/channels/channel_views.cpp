/*
 * Builds the widget-free rows of the channel views. BouquetRows runs the shown document's channel
 * lines through ChannelPasses, LineRows turns any list of raw lines into rows captioned by line
 * number, and both map entries through rowOf. CompareChannelItems gives the column orders that
 * SortChannelRows applies, and FindNextChannelRow searches a view's names in row order.
 */
#include "kzv/channels/channel_views.h"

#include "kzv/channels/utf8_text.h"

#include <algorithm>

int CaImageOf(int caNumber)
{
    // Negative numbers map to 0 (free), and every value from 4 up, hexadecimal CA systems
    // included, maps to the system icon: 1702 gives 4.
    return std::clamp(caNumber, 0, 4);
}

int TypeImageOf(int type)
{
    return type == ChannelTv ? ImageTv : type == ChannelRadio ? ImageRadio : ImageOther;
}

bool ChannelPasses(const CHANNEL_ENTRY &e, const ChannelFilter &f)
{
    switch (f.type) {
    case ChannelFilter::Tv: if (e.type != ChannelTv) return false; break;
    case ChannelFilter::Radio: if (e.type != ChannelRadio) return false; break;
    case ChannelFilter::Other: if (e.type != ChannelOther) return false; break;
    default: break;
    }
    // Both sides are trimmed, so a provider that differs only in leading or trailing blanks still
    // matches.
    if (!f.anyProvider && TrimmedLine(e.provider) != TrimmedLine(f.provider))
        return false;
    if (!f.anySource && TrimmedLine(e.source) != TrimmedLine(f.source))
        return false;
    // The CA choice is checked last and decides the result; an unknown choice value lets every row
    // pass.
    switch (f.ca) {
    case ChannelFilter::Fta: return e.caNumber == 0;
    // PayTv takes every positive CA number, CAM slots and CA systems alike.
    case ChannelFilter::PayTv: return e.caNumber > 0;
    case ChannelFilter::Slot1: return e.caNumber == 1;
    case ChannelFilter::Slot2: return e.caNumber == 2;
    case ChannelFilter::Neotion: return e.caNumber == 3;
    default: return true;
    }
}

namespace {

ChannelRow rowOf(const CHANNEL_ENTRY &e, int number, int hidden)
{
    ChannelRow r;
    r.number = number;
    r.type = e.type;
    r.caNumber = e.caNumber;
    r.name = DecodeUtf8Text(e.name);
    r.provider = DecodeUtf8Text(e.provider);
    r.source = DecodeUtf8Text(e.source);
    r.hidden = hidden;
    return r;
}

} // namespace

std::vector<ChannelRow> BouquetRows(const ChannelDocument &document, const ChannelFilter &filter)
{
    std::vector<ChannelRow> rows;
    rows.reserve(document.LineCount());
    CHANNEL_ENTRY entry;
    for (int k = 0; k < document.LineCount(); ++k) {
        // Group lines and blank lines give no row. The line id from the document's
        // ParseChannelLine goes into the hidden column, so a row can be matched to its line after
        // sorting.
        if (document.IsGroupAt(k) || TrimmedLine(document.LineText(k)).isEmpty())
            continue;
        const int id = document.ParseChannelLine(k, entry);
        if (ChannelPasses(entry, filter))
            rows.push_back(rowOf(entry, entry.channelNumber, id));
    }
    return rows;
}

std::vector<ChannelRow> LineRows(const QList<QByteArray> &lines)
{
    std::vector<ChannelRow> rows;
    rows.reserve(lines.size());
    CHANNEL_ENTRY entry;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = TrimmedLine(lines[i]);
        // Lines are trimmed first, so an indented group line is skipped as well, and the trimmed
        // text is what gets parsed.
        if (t.isEmpty() || t.startsWith(':'))
            continue;
        ParseChannelLine(t, entry);
        rows.push_back(rowOf(entry, int(i) + 1, int(i)));
    }
    return rows;
}

int CompareChannelItems(const ChannelRow &a, const ChannelRow &b, int column)
{
    const auto d0 = [&] { return a.number < b.number ? -1 : a.number > b.number ? 1 : 0; };
    const auto d1 = [&] { return QString::localeAwareCompare(a.name, b.name); };
    const auto d2 = [&] { return QString::localeAwareCompare(a.provider, b.provider); };
    const auto d3 = [&] { return QString::localeAwareCompare(a.source, b.source); };
    int d = 0;
    switch (column) {
    case 0: return d0();
    case 1:
        // Each later key only breaks ties, and the number comes last, so rows with equal texts
        // still get a defined order.
        if ((d = d1()) || (d = d2()) || (d = d3()))
            return d;
        return d0();
    case 2:
        if ((d = d2()) || (d = d3()) || (d = d1()))
            return d;
        return d0();
    case 3:
        if ((d = d3()) || (d = d2()) || (d = d1()))
            return d;
        return d0();
    default: return 0;
    }
}

void SortChannelRows(std::vector<ChannelRow> &rows, int column)
{
    // stable_sort keeps the previous order among equal rows, which matters for columns outside
    // 0..3, where all rows compare equal.
    std::stable_sort(rows.begin(), rows.end(), [column](const ChannelRow &a, const ChannelRow &b) {
        return CompareChannelItems(a, b, column) < 0;
    });
}

int FindNextChannelRow(const QStringList &names, int selected, const QString &text)
{
    const QString needle = text.toLower();
    if (needle.isEmpty())
        return -1;
    // The max keeps a selection below -1 from starting before row 0. A selection on the last row
    // finds nothing, as the search does not wrap.
    for (int i = std::max(selected + 1, 0); i < names.size(); ++i) {
        if (names[i].toLower().contains(needle))
            return i;
    }
    return -1;
}
