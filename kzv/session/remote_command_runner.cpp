#include "kzv/session/remote_command_runner.h"

#include "platform/telnet_session.h"
#include "platform/wait.h"

#include <QCoreApplication>

namespace {

// A line of output longer than this is examined in pieces, so output
// without line breaks cannot grow the buffer without end.
constexpr int LineLimit = 4096;

QString WithoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

RemoteCommandRunner::RemoteCommandRunner(platform::TelnetSession *session, QObject *parent)
    : QObject(parent), session_(session), decoder_(QStringDecoder::Latin1)
{
    telnetConnected_ = session_->isConnected();
    connect(session_, &platform::TelnetSession::dataReceived, this, &RemoteCommandRunner::Telnet1DataAvailable);
    connect(session_, &platform::TelnetSession::connected, this, &RemoteCommandRunner::Telnet1SessionConnected);
    connect(session_, &platform::TelnetSession::disconnected, this, &RemoteCommandRunner::Telnet1SessionClosed);
}

void RemoteCommandRunner::setBoxUsesUtf8(bool utf8)
{
    if (utf8 == utf8_)
        return;
    utf8_ = utf8;
    decoder_ = QStringDecoder(utf8 ? QStringDecoder::Utf8 : QStringDecoder::Latin1);
}

QString RemoteCommandRunner::ExtendedLine(const QString &line)
{
    // Blanks after a final ";" would leave "; ;" behind, which the shell
    // refuses as a syntax error; they are dropped.
    const QString trimmed = WithoutTrailingBlanks(line);
    const QString echo = QStringLiteral("echo \"") + Marker + QStringLiteral("\";");
    if (trimmed.endsWith(u';'))
        return trimmed + u' ' + echo;
    return trimmed + QStringLiteral("; ") + echo;
}

QString RemoteCommandRunner::ErrorPrefixOf(const QString &line)
{
    // The first word of the line itself (not of the extended one, whose
    // "; echo" would turn "ls" into "ls;"), after leading blanks.
    const QString text = line.trimmed();
    qsizetype end = 0;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != u';')
        ++end;
    return text.left(end) + u':';
}

bool RemoteCommandRunner::IsErrorText(const QString &line, const QString &errorPrefix)
{
    if (errorPrefix.isEmpty())
        return false;
    const QString text = platform::StripTerminalControls(line);
    if (text.startsWith(errorPrefix, Qt::CaseSensitive))
        return true;
    return text.contains(QLatin1String("could not"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("error"), Qt::CaseInsensitive);
}

bool RemoteCommandRunner::RunRemoteCommand(const QString &line, bool wait)
{
    return RunRemoteCommand(line, wait, defaultTimeoutMs_);
}

bool RemoteCommandRunner::RunRemoteCommand(const QString &line, bool wait, int timeoutMs)
{
    // One command at a time: a second one from a handler that runs while we
    // pump would interleave its output and markers with ours.
    if (commandRunning_) {
        lastResult_ = RemoteCommandResult::Busy;
        return false;
    }
    if (line.trimmed().isEmpty()) {
        lastResult_ = RemoteCommandResult::EmptyLine;
        return false;
    }
    if (!session_->isConnected()) {
        lastResult_ = RemoteCommandResult::NotConnected;
        return false;
    }

    doneMarker_ = Marker;
    const QString extended = ExtendedLine(line);
    emit telnetProtocol(ScriptSeparator);
    const bool quiet = quietCommand_;
    if (!quiet)
        emit busyCursor(true);
    remoteCommandError_ = false;
    // A line that starts with ";" has no first word: the old prefix stays.
    if (const QString prefix = ErrorPrefixOf(line); prefix.size() > 1)
        errorPrefix_ = prefix;
    commandRunning_ = true;
    emit activityChanged(true);
    QCoreApplication::processEvents();

    abortCommand_ = false;
    doneSeen_ = false;
    commandSent_ = true;
    if (!session_->isConnected()) {
        lastResult_ = RemoteCommandResult::Disconnected;
    } else {
        ++pendingMarkers_;
        session_->sendLine(utf8_ ? extended.toUtf8() : extended.toLatin1());
        if (!wait) {
            lastResult_ = remoteCommandError_ ? RemoteCommandResult::Failed : RemoteCommandResult::Sent;
        } else {
            platform::PumpingWait waiting({.done = [this] { return doneSeen_; },
                                           .aborted = [this] { return abortCommand_; },
                                           .disconnected = [this] { return !session_->isConnected(); },
                                           .timeoutMs = timeoutMs});
            waiting.recheckOn(this, &RemoteCommandRunner::stateChanged);
            waiting.recheckOn(session_, &platform::TelnetSession::disconnected);
            switch (waiting.run()) {
            case platform::WaitResult::Done:
                lastResult_ = remoteCommandError_ ? RemoteCommandResult::Failed : RemoteCommandResult::Done;
                break;
            case platform::WaitResult::Aborted:
                lastResult_ = RemoteCommandResult::Aborted;
                break;
            case platform::WaitResult::Disconnected:
                lastResult_ = RemoteCommandResult::Disconnected;
                forgetMarkers();
                break;
            case platform::WaitResult::TimedOut:
                // Still running on the receiver: interrupt it, or it would
                // read the next command line as its input.
                lastResult_ = RemoteCommandResult::TimedOut;
                session_->sendCtrlC();
                forgetMarkers();
                break;
            }
        }
    }

    commandRunning_ = false;
    if (!quiet)
        emit busyCursor(false);
    return lastResult_ == RemoteCommandResult::Done || lastResult_ == RemoteCommandResult::Sent;
}

void RemoteCommandRunner::AbortRemoteCommand()
{
    session_->sendCtrlC();
    // The interrupted line never prints its marker.
    forgetMarkers();
    abortCommand_ = true;
    emit stateChanged();
}

void RemoteCommandRunner::TelnetPromptSeen()
{
    doneSeen_ = true;
    emit activityChanged(false);
    emit stateChanged();
}

void RemoteCommandRunner::Telnet1DataAvailable(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    const QString text = decoder_.decode(chunk);
    emit telnetProtocol(text);
    handleText(text);
    if (!quietCommand_)
        emit toolsOutput(text);

    // A yes/no question of the shell is answered, but only while it waits
    // at the end of the output (once per question).
    if (commandSent_ && !questionAnswered_
        && platform::EndsWithPrompt(line_, QStringLiteral("? (y,n)"), Qt::CaseInsensitive)) {
        questionAnswered_ = true;
        session_->sendLine("y");
    }
}

void RemoteCommandRunner::handleText(const QString &text)
{
    const QString marker = doneMarker_.isEmpty() ? QString() : doneMarker_ + u'\r';
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype newline = text.indexOf(u'\n', pos);
        const qsizetype end = newline < 0 ? text.size() : newline;
        line_.append(QStringView(text).mid(pos, end - pos));
        pos = end;

        // The marker, also when a chunk boundary cut through it: the search
        // goes on a marker's length before the end of the last chunk.
        if (!marker.isEmpty()) {
            qsizetype at;
            while ((at = line_.indexOf(marker, markerScan_)) >= 0) {
                // In the shell's echo of the line the marker stands in
                // quotes; where the echo wraps at the terminal's edge right
                // after it, a CR follows. That is not the marker's output.
                if (at > 0 && line_.at(at - 1) == u'"') {
                    markerScan_ = at + 1;
                    continue;
                }
                checkError(line_.left(at));
                line_.remove(0, at + marker.size());
                markerScan_ = 0;
                markerSeen();
            }
        }
        if (newline >= 0) {
            checkError(line_);
            line_.clear();
            markerScan_ = 0;
            questionAnswered_ = false;
            ++pos;
        } else if (line_.size() > LineLimit) {
            checkError(line_);
            line_ = line_.right(marker.size() + 1);
            markerScan_ = 0;
        }
        markerScan_ = std::max<qsizetype>(markerScan_, std::max<qsizetype>(0, line_.size() - marker.size() + 1));
    }
}

void RemoteCommandRunner::checkError(const QString &line)
{
    // Only the output of the running command counts: not what arrives
    // after its marker, nor the late output of an earlier command.
    if (pendingMarkers_ != 1 || line.isEmpty())
        return;
    if (IsErrorText(line, errorPrefix_))
        remoteCommandError_ = true;
}

void RemoteCommandRunner::markerSeen()
{
    // A marker no sent line is waiting for (one of an interrupted command)
    // ends nothing.
    if (pendingMarkers_ == 0)
        return;
    if (--pendingMarkers_ > 0)
        return;
    doneSeen_ = true;
    emit activityChanged(false);
    emit stateChanged();
}

// No marker that is still due will come: nothing runs any more as far as
// the activity display knows, or it would stay on for good.
void RemoteCommandRunner::forgetMarkers()
{
    pendingMarkers_ = 0;
    emit activityChanged(false);
}

void RemoteCommandRunner::resetStream()
{
    forgetMarkers();
    line_.clear();
    markerScan_ = 0;
    questionAnswered_ = false;
    decoder_.resetState();
}

void RemoteCommandRunner::Telnet1SessionConnected()
{
    resetStream();
    telnetConnected_ = true;
    emit telnetConnectedChanged(true);
    if (!quietCommand_)
        emit connectionLog(QStringLiteral("Telnet Connected"));
    emit statusText(QStringLiteral("Telnet connected"));
}

void RemoteCommandRunner::Telnet1SessionClosed()
{
    resetStream();
    telnetConnected_ = false;
    emit telnetConnectedChanged(false);
    if (!quietCommand_)
        emit connectionLog(QStringLiteral("Telnet Disconnected"));
    emit statusText(QStringLiteral("Telnet not connected"));
    emit stateChanged();
}
