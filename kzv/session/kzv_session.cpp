#include "kzv/session/kzv_session.h"

KzvSession::KzvSession(QObject *parent) : QObject(parent) {}

void KzvSession::SetTelnetConnected(bool up)
{
    if (telnetConnected_ == up)
        return;
    telnetConnected_ = up;
    emit telnetConnectedChanged(up);
}

void KzvSession::SetFtpSessionUp(bool up)
{
    if (ftpSessionUp_ == up)
        return;
    ftpSessionUp_ = up;
    emit ftpSessionChanged(up);
}

bool KzvSession::Busy() const
{
    return CommandRunning || FtpBusy || KeepAliveRunning || WaitCountdown != 0 || LoginCountdown != 0;
}

void KzvSession::KeepAlive() {}

void KzvSession::CloseConnections() {}

void KzvSession::ConnectTelnet() {}

void KzvSession::ConnectFtp(const QString &) {}

void KzvSession::RequestCommandAbort()
{
    AbortCommand = true;
    emit consoleKey('\x03');
}
