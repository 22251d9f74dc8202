#pragma once
// One line of a VDR channel list (channels.conf): its fields, the channel
// key that identifies a channel across lists, and composing it back.
//
// Lines are raw bytes. Every field keeps the text it was read with, so a
// line that is composed after one field was changed carries all the others
// exactly as they stood (a VPID such as "5101=27", an upper-case
// polarisation, cable parameters, a hexadecimal CA value). Number values
// (leading-number rule) are used where a number is needed: the key, the
// type, the CA icon (a CA field such as "D05" counts as the CA system it names).
#include <QByteArray>
#include <QByteArrayView>

// Channel type, from the key's first digit.
enum ChannelType { ChannelTv = 0, ChannelRadio = 1, ChannelOther = 2 };

struct CHANNEL_ENTRY
{
    int channelNumber = 0; // number in the shown list; set only for lines of the shown list
    int caNumber = 0;      // number value of the CA field; a hexadecimal id such as D05 is its value
    int type = ChannelOther;
    QByteArray name;       // field 1 before the first ';' (a ",short" name stays part of it)
    QByteArray provider;   // field 1 after the first ';'
    QByteArray frequency;
    QByteArray parameters; // polarisation letter and the other tuning parameters
    QByteArray source;
    QByteArray symbolRate;
    QByteArray vpid;
    QByteArray apid;
    QByteArray tpid;
    QByteArray ca;
    QByteArray sid, nid, tid, rid;
    QByteArray key;
    QByteArray rest;       // everything after the source field's ':'
    QByteArray tail;       // fields after the 13th, with their leading ':' (kept on compose)
    int fieldCount = 0;    // fields the line had; a complete channel line has 13
};

// Leading-number rule: blanks skipped, an optional sign, then the leading
// digits; 0 when there are none. Clamped to the int range.
int NumberValue(QByteArrayView text);
// Decimal text of NumberValue: "160+20" -> "160", "0101" -> "101", "" -> "0".
QByteArray NumberText(QByteArrayView text);
// Blanks and control characters (bytes up to 0x20) removed at both ends.
QByteArray TrimmedLine(QByteArrayView text);

// True for a group line (":Name" or ":@n Name", judged on the trimmed text).
bool IsGroupLine(QByteArrayView line);

// The channel key of the entry's fields (see ChannelKeyOf) and its type.
QByteArray ChannelKeyOf(QByteArrayView source, QByteArrayView frequency, QByteArrayView vpid,
                        QByteArrayView apid);
int ChannelTypeOfKey(QByteArrayView key);

// Parses a channel line that carries no id prefix: a '#' is part of the text.
// Fills `entry` (cleared first; channelNumber is left alone) and returns 0.
// Lines of the shown list are parsed through ChannelDocument::ParseChannelLine,
// which returns the line's id and sets the channel number.
int ParseChannelLine(QByteArrayView line, CHANNEL_ENTRY &entry);

// name;provider:frequency:parameters:source:symbol rate:VPID:APID:TPID:CA:SID:NID:TID:RID
// (the ';' is always written; fields beyond the 13th follow unchanged).
QByteArray ComposeChannelLine(const CHANNEL_ENTRY &entry);

// Polarisation letter of the parameters in upper case ('H', 'V', 'L', 'R'),
// 0 when the parameters start with none of them (cable, terrestrial).
char PolarisationOf(QByteArrayView parameters);
