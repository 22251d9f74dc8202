/*
 * Turns a byte count and its total into the dialog's figures. UnitsForTotal picks the unit from
 * the total alone, so both amounts share one unit. MakeProgressTexts combines bar position,
 * truncated percent, caption and the two formatted amounts.
 */
#include "kzv/session/transfer_progress.h"

#include <climits>
#include <cmath>

TransferUnits UnitsForTotal(double totalBytes)
{
    // The thresholds are strict: exactly 1000000 bytes shows in KByte as 1,000.0, and 2500000
    // shows in MByte as 2.50.
    if (totalBytes > 1000000)
        return {QStringLiteral(" MByte"), 1000000, 2};
    if (totalBytes > 1000)
        return {QStringLiteral(" KByte"), 1000, 1};
    return {QStringLiteral(" Byte"), 1, 0};
}

QString FormatTransferAmount(double bytes, const TransferUnits &units, const QLocale &locale)
{
    QLocale grouped = locale;
    // Group separators are forced on even when the caller's locale omits them; SpeedText does the
    // opposite.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(bytes / units.Divisor, 'f', units.Decimals);
}

int ProgressBarPosition(double bytes)
{
    // The !(x > 0) form also turns NaN and negatives into 0.
    if (!(bytes > 0))
        return 0;
    // Example: 5000000 bytes gives 4882 KiB, so position 2441; huge values clamp to INT_MAX
    // instead of overflowing int.
    const double position = std::floor(std::floor(bytes / 1024) / 2);
    return position >= double(INT_MAX) ? INT_MAX : int(position);
}

int ProgressPercent(double done, double totalBytes)
{
    if (!(totalBytes > 0))
        return 100;
    // 1234 of 5000 bytes gives 24.68, truncated to 24; done above the total gives more than 100.
    return int(std::trunc(done * 100 / totalBytes));
}

QString ProgressCaption(const QString &action, int percent)
{
    return action + QLatin1Char(' ') + QString::number(percent) + QStringLiteral(" %");
}

QString SpeedText(double done, double seconds, const QLocale &locale)
{
    if (!(seconds > 0.1))
        return QStringLiteral("???");
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(done / 1000000 / seconds, 'f', 3);
}

TransferProgressTexts MakeProgressTexts(const QString &action, double done, double totalBytes,
                                        const QLocale &locale)
{
    TransferProgressTexts t;
    t.Position = ProgressBarPosition(done);
    t.Percent = ProgressPercent(done, totalBytes);
    t.Caption = ProgressCaption(action, t.Percent);
    const TransferUnits units = UnitsForTotal(totalBytes);
    t.Done = FormatTransferAmount(done, units, locale);
    t.Total = FormatTransferAmount(totalBytes, units, locale);
    t.Unit = units.Unit;
    return t;
}
