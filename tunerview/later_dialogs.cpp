/*
 * Three dialogs holding only their object names and titles; only the setup dialog has a fixed
 * size.
 */
#include "tunerview/later_dialogs.h"

TChannelsDlg::TChannelsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChannelsDlg"));
    setWindowTitle(QStringLiteral("Channels"));
}

TSetupDlg::TSetupDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetupDlg"));
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(579, 396);
}

TRecordingsDlg::TRecordingsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecordingsDlg"));
    setWindowTitle(QStringLiteral("Recordings"));
}
