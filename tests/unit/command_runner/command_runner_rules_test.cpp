// The text rules of the command runner and of the prompt matching, as
// tables. Rows marked "changed" differ on purpose from the plain rule: they
// fix a line the shell would refuse or an error that would go unnoticed.
#include "kzv/session/remote_command_runner.h"
#include "platform/telnet_session.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandRunnerRules, ExtendedLine)
{
    const struct
    {
        const char *line;
        const char *sent;
    } cases[] = {
        {"cd /sbin;", "cd /sbin; echo \">>> DONE <<<\";"},
        {"ls", "ls; echo \">>> DONE <<<\";"},
        {"rm /tmp/x", "rm /tmp/x; echo \">>> DONE <<<\";"},
        {"a; b", "a; b; echo \">>> DONE <<<\";"},
        {" ls -l", " ls -l; echo \">>> DONE <<<\";"},
        {"cd /sbin;  ", "cd /sbin; echo \">>> DONE <<<\";"},  // changed: "; ;" is a syntax error
        {"ls  ", "ls; echo \">>> DONE <<<\";"},                // changed: trailing blanks dropped
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoteCommandRunner::ExtendedLine(c.line), c.sent) << c.line;
}

TEST(CommandRunnerRules, ErrorPrefix)
{
    const struct
    {
        const char *line;
        const char *prefix;
    } cases[] = {
        {"rm /tmp/x", "rm:"},
        {"cd /sbin;", "cd:"},
        {"ls", "ls:"},              // changed: the extended line would give "ls;:"
        {"sleeptimer.sh", "sleeptimer.sh:"},  // changed: likewise
        {"  rm x", "rm:"},          // changed: a leading blank used to keep the old prefix
        {"cd /tmp;ls", "cd:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoteCommandRunner::ErrorPrefixOf(c.line), c.prefix) << c.line;
}

TEST(CommandRunnerRules, ErrorText)
{
    const struct
    {
        const char *line;
        const char *prefix;
        bool error;
    } cases[] = {
        {"rm: can't remove '/tmp/x': No such file or directory\r", "rm:", true},
        {"\x1b[Krm: can't remove 'x'\r", "rm:", true},  // control sequences before the text
        {"RM: shouting\r", "rm:", false},                // the prefix is case-sensitive
        {"it said rm: later\r", "rm:", false},           // only at the start
        {"Some Error here", "ls:", true},
        {"ERROR", "ls:", true},
        {"we COULD NOT open it", "ls:", true},
        {"could", "ls:", false},
        {"root@ box:/# grep error /log; echo \">>> DONE <<<\";", "grep:", true},  // the echo counts too
        {"anything with error", "", false},  // no command sent yet: no rule
        {"plain output", "ls:", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoteCommandRunner::IsErrorText(c.line, c.prefix), c.error) << c.line;
}

TEST(PromptRule, EndsWithPrompt)
{
    const struct
    {
        const char *text;
        const char *pattern;
        bool ignoreCase;
        bool match;
    } cases[] = {
        {"Welcome\r\nbox login: ", "login", true, true},
        {"Password: ", "password", true, true},
        {"Password:", "password", true, true},
        {"PASSWORD: \x1b[6n", "password", true, true},       // cursor position request after it
        {"change your password regularly\r\n", "password", true, false},  // a finished line
        {"your password is old\r\nbox ", "password", true, false},
        {"password is old", "password", true, false},        // not at the end
        {"Remove? (Y,N) ", "? (y,n)", true, true},
        {"Remove? (Y,N) ", "? (y,n)", false, false},
        {"root@ box:/# ", "root@ ", true, false},            // the shell prompt is not at the very end
        {"", "login", true, false},
        {"login: ", "", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::EndsWithPrompt(c.text, c.pattern, c.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive),
                  c.match)
            << c.text << " / " << c.pattern;
}

TEST(PromptRule, StripTerminalControls)
{
    EXPECT_EQ(platform::StripTerminalControls("\x1b[1;32mroot@ \x1b[0m/# \x1b[6n\r"), "root@ /# ");
    EXPECT_EQ(platform::StripTerminalControls(QStringLiteral("a\x1b]0;title\x07" "b\tc") + QChar(0) + u'd'), "ab\tcd");
}

} // namespace
