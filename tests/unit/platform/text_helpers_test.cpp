/*
 * Tests small string helpers: adding a path separator after trimming, reading a leading run of
 * digits, turning any name into a single local file name, and quoting bytes for the POSIX shell.
 * The shell test runs each quoted name through a real /bin/sh in a temporary working folder.
 */
#include "platform/text_helpers.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(TrailingSeparator, TrimsAndAppends)
{
    struct Case { QString in, out; };
    // Blanks, tabs and CR LF are trimmed before the slash is added, while inner spaces stay. Empty
    // or bare-slash input gives a single slash, and the backslash variant must give the same
    // result.
    const Case cases[] = {
        {" /mnt/hd ", "/mnt/hd/"}, {"", "/"}, {"/", "/"}, {"\t/etc/vdr/\r\n", "/etc/vdr/"}, {"a b", "a b/"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WithTrailingSlash(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(WithTrailingBackslash(c.in), c.out) << "local paths use / on Linux";
    }
}

TEST(LeadingDigits, ReadsDigitsAtStart)
{
    struct Case { const char *in; int out; };
    // Leading blanks are skipped, while a minus sign or any other non-digit first character gives
    // 0. Values beyond the int range clamp to INT_MAX. Both the QString and QByteArray overloads
    // must agree.
    const Case cases[] = {{"8080x", 8080}, {"2001", 2001}, {"x80", 0}, {"", 0}, {"  42 ", 42},
                          {"-5", 0}, {"99999999999999", INT_MAX}};
    for (const auto &c : cases) {
        EXPECT_EQ(LeadingDigits(QString::fromLatin1(c.in)), c.out) << c.in;
        EXPECT_EQ(LeadingDigits(QByteArray(c.in)), c.out) << c.in;
    }
}

TEST(SafeLocalName, NeverLeavesTheFolder)
{
    struct Case { QString in, out; };
    // Slashes and NUL become '_'. The names '.', '..' and the empty name get a '_' prefix, so they
    // never name the current or parent folder. Dots inside a name and non-ASCII letters stay as
    // they are.
    const Case cases[] = {{"a/b", "a_b"}, {"..", "_.."}, {".", "_."}, {"", "_"}, {"x..y", "x..y"},
                          {QString("a") + QChar(0) + "b", "a_b"}, {"Grüße", "Grüße"}};
    for (const auto &c : cases)
        EXPECT_EQ(SafeLocalName(c.in), c.out);
}

// Hostile names go through a real shell: the quoted word must arrive
// unchanged and nothing in it may run.
TEST(ShellQuote, HostileNamesReachTheShellUnchanged)
{
    TempFolder dir;
    // Left unquoted, these would expand a variable, run a command, split into words, match files
    // or be taken as an option. The empty name must still arrive as one argument that prints
    // nothing.
    const QByteArray names[] = {
        "$(touch pwned1)", "`touch pwned2`", "a'b", "'; touch pwned3; '", "\"$HOME\"", "x\ny; touch pwned4",
        "back\\slash", "*", "-n", "", "a\tb  c", "it's \"$(touch pwned5)\"",
    };
    for (const QByteArray &name : names) {
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.start("/bin/sh", {"-c", QString::fromUtf8("printf '%s' " + ShellQuote(name))});
        ASSERT_TRUE(sh.waitForFinished(5000));
        EXPECT_EQ(sh.readAllStandardOutput(), name);
        // the QString form quotes the same way
        EXPECT_EQ(ShellQuote(QString::fromUtf8(name)).toUtf8(), ShellQuote(name));
    }
    // Every injected command would create a file in the working folder, so an empty folder shows
    // that none of them ran.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "a quoted name ran a command";
}
