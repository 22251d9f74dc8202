#pragma once
// The rows of the editor's four channel views, their filters, sort and
// search, free of widgets.
#include "kzv/channels/channel_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Image indexes of the views' shared image list.
enum ChannelImage { ImageCaFree = 0, ImageCaSlot1 = 1, ImageCaSlot2 = 2, ImageCaNeotion = 3, ImageCaSystem = 4,
                    ImageTv = 5, ImageRadio = 6, ImageOther = 7 };
// The CA icon of a CA number: min(CA number, 4) (negative numbers as free).
int CaImageOf(int caNumber);
int TypeImageOf(int type);

struct ChannelRow
{
    int number = 0; // caption: channel number (Bouquet) or line number (other views)
    int type = ChannelOther;
    int caNumber = 0;
    QString name;
    QString provider;
    QString source;
    int hidden = 0; // line id (Bouquet) or line index (other views)
};

// The four filter choices above the Bouquet view.
struct ChannelFilter
{
    enum TypeChoice { AllTypes = 0, Tv = 1, Radio = 2, Other = 3 };
    enum CaChoice { AllCa = 0, Fta = 1, PayTv = 2, Slot1 = 3, Slot2 = 4, Neotion = 5 };
    int type = AllTypes;
    bool anyProvider = true;
    QByteArray provider; // compared trimmed
    bool anySource = true;
    QByteArray source;   // compared trimmed
    int ca = AllCa;
};

bool ChannelPasses(const CHANNEL_ENTRY &entry, const ChannelFilter &filter);

// Rows of the Bouquet view: every channel line of the document that passes.
std::vector<ChannelRow> BouquetRows(const ChannelDocument &document, const ChannelFilter &filter);
// Rows of the Andere, Ablage and SatCoDX views: every non-empty non-group
// line, captioned with its line number (index + 1).
std::vector<ChannelRow> LineRows(const QList<QByteArray> &lines);

// Sort order of the views (ascending): column 0 number; 1 name, provider,
// source, number; 2 provider, source, name, number; 3 source, provider,
// name, number. Other columns: equal. Texts compare locale-aware, case-sensitively.
int CompareChannelItems(const ChannelRow &a, const ChannelRow &b, int column);
void SortChannelRows(std::vector<ChannelRow> &rows, int column);

// The search: the first row after `selected` (or from row 0 when none is
// selected, -1) whose name contains `text`, case-insensitively; no wrap.
// -1 when none or when `text` is empty.
int FindNextChannelRow(const QStringList &names, int selected, const QString &text);
