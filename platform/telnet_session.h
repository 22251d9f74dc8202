#pragma once
// One telnet connection to the receiver's shell: QTcpSocket underneath,
// libtelnet for the option negotiation. Everything the shell sends arrives
// as data chunks through one signal, so the command runner, the login
// answers and the console all see the same byte stream.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;
struct telnet_t;
union telnet_event_t;

namespace platform {

// A text that the session watches for in the received data. When it is
// found, the answer (if any) is sent and stringMatched(id) is emitted; a
// non-persistent match is removed after it fired once.
struct StringMatch
{
    int id = 0;
    QString text;
    bool ignoreCase = true;
    QByteArray answer;        // sent as is when the match fires; empty: nothing
    bool persistent = false;  // fires again on later occurrences
    // Fire only while the text stands at the end of the received text (it
    // is the last, unfinished line, apart from blanks, ":" and terminal
    // control sequences), as a prompt does. A match with an answer always
    // behaves so: an answer goes to a waiting prompt, never to a word that
    // merely passes by in the output.
    bool atEnd = false;
};

// The prompt rule on its own: does `text` end with `pattern`, ignoring
// trailing blanks, ":" and terminal control sequences, on its last line?
bool EndsWithPrompt(const QString &text, const QString &pattern, Qt::CaseSensitivity cs);
// The text without terminal control sequences (ESC [ ... , the cursor
// position request ESC [ 6 n among them) and control characters but tabs.
QString StripTerminalControls(const QString &text);

class TelnetSession : public QObject
{
    Q_OBJECT
public:
    enum class State { Unconnected, Connecting, Connected };

    explicit TelnetSession(QObject *parent = nullptr);
    ~TelnetSession() override;

    void connectToHost(const QString &host, quint16 port = 23);
    // Closes the connection; disconnected() follows when it was up.
    void disconnectFromHost();

    State state() const { return state_; }
    bool isConnected() const { return state_ == State::Connected; }

    // Typed input: the bytes go to the shell as they are (IAC doubled).
    void sendText(const QByteArray &bytes);
    // One raw shell line: the bytes followed by a line feed.
    void sendLine(const QByteArray &line);
    // Ctrl-C, the interrupt character of the shell's terminal.
    void sendCtrlC();

    // Terminal size told to the server (NAWS); sent again on every change
    // once the server asked for it.
    void setWindowSize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // busybox ash asks for the cursor position (ESC [ 6 n) after each
    // prompt and, left without an answer, waits 20 ms after every line. The
    // session answers while no terminal does; a console that emulates the
    // terminal turns this off and answers itself.
    void setAnswerCursorQueries(bool answer) { answerCursorQueries_ = answer; }
    bool answersCursorQueries() const { return answerCursorQueries_; }

    void addStringMatch(const StringMatch &match);
    void removeStringMatch(int id);
    void clearStringMatches();
    bool hasStringMatch(int id) const;

    // Terminal type announced to the server.
    static constexpr const char *TerminalType = "xterm";

signals:
    void connected();
    // Only after connected(): the connection ended (either side).
    void disconnected();
    // A connection attempt failed before it was up.
    void connectFailed(const QString &reason);
    // The decoded data of one read from the socket.
    void dataReceived(const QByteArray &chunk);
    void stringMatched(int id);
    // A telnet protocol fault of the peer (logged, the session goes on
    // unless it cannot).
    void protocolWarning(const QString &text);

private:
    static void telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user);
    void handleEvent(telnet_event_t *event);
    void readSocket();
    void acknowledgeAtOnce();
    void answerCursorQueries(const QByteArray &chunk);
    void socketConnected();
    void socketGone();
    void sendWindowSize();
    void resetTelnet();
    void checkMatches(const QByteArray &chunk);
    void writeData(const QByteArray &bytes);

    QTcpSocket *socket_ = nullptr;
    telnet_t *telnet_ = nullptr;
    State state_ = State::Unconnected;
    bool reading_ = false;
    bool fatal_ = false;
    bool nawsEnabled_ = false;
    bool answerCursorQueries_ = true;
    QByteArray queryCarry_;  // the end of the last chunk, for a query cut in two
    int columns_ = 80;
    int rows_ = 25;
    QByteArray chunk_;  // data of the read in progress

    struct ActiveMatch
    {
        StringMatch match;
        qint64 from = 0;  // absolute offset: text before it is not looked at
    };
    QList<ActiveMatch> matches_;
    // The recent received text (bounded), for the matches; tailStart_ is the
    // absolute offset of its first character.
    QString tail_;
    qint64 tailStart_ = 0;
};

} // namespace platform
