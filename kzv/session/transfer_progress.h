#pragma once
// What the transfer dialog shows for a byte count: bar position, percent,
// the byte figures with their unit, and the speed. Plain functions, so the
// rules are tested without a dialog or a connection.
#include <QLocale>
#include <QString>

// Units chosen by the size of the whole transfer.
struct TransferUnits
{
    QString Unit;    // " MByte", " KByte" or " Byte"
    double Divisor;  // 1000000, 1000 or 1
    int Decimals;    // 2, 1 or 0
};
TransferUnits UnitsForTotal(double totalBytes);

// `bytes` in `units` with the locale's thousands separators ("#,##0.00").
QString FormatTransferAmount(double bytes, const TransferUnits &units, const QLocale &locale = QLocale());

// Progress bar position (and maximum, for the total): kilobytes, halved,
// so a bar of int range covers files of terabytes.
int ProgressBarPosition(double bytes);

// Percent done, truncated; a transfer of unknown size (0) shows 100.
int ProgressPercent(double done, double totalBytes);

// "Download 42 %".
QString ProgressCaption(const QString &action, int percent);

// MByte per second with three decimals ("#0.000"), or "???" for less than
// a tenth of a second measured.
QString SpeedText(double done, double seconds, const QLocale &locale = QLocale());

// Everything the dialog shows for one progress event.
struct TransferProgressTexts
{
    int Position = 0;
    int Percent = 0;
    QString Caption;
    QString Done;  // W1
    QString Total; // W2
    QString Unit;  // M1
};
TransferProgressTexts MakeProgressTexts(const QString &action, double done, double totalBytes,
                                        const QLocale &locale = QLocale());
