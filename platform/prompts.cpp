/*
 * Routes all user prompts through one process-wide Prompts pointer. CurrentPrompts returns the
 * installed object, or a logging fallback when none is installed, and InstallPrompts swaps the
 * pointer and hands back the previous one for restoring. ScriptedPrompts records each prompt in
 * shown and answers from its queues in order. The free functions ShowNotice and AskYesNo fill in
 * default captions before delegating.
 */
#include "platform/prompts.h"

#include <QDebug>

namespace platform {

namespace {

// The fallback never blocks: notices and questions go to the warning log, every question is
// answered No, and every text or picker request is cancelled.
class LogOnlyPrompts : public Prompts
{
public:
    void showNotice(const QString &text, const QString &caption) override
    {
        qWarning().noquote() << caption << ":" << text;
    }
    bool askYesNo(const QString &text, const QString &caption) override
    {
        qWarning().noquote() << caption << ":" << text << "(answered No)";
        return false;
    }
    std::optional<QString> askText(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString pickOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString pickSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString pickFolder(const QString &, const QString &) override { return {}; }
};

LogOnlyPrompts logOnly;
// Not owned; it stays null until InstallPrompts is called, and it is null again whenever nullptr
// is installed.
Prompts *current = nullptr;

QString takePath(std::deque<QString> &queue)
{
    if (queue.empty())
        return {};
    QString p = queue.front();
    queue.pop_front();
    return p;
}

} // namespace

Prompts &CurrentPrompts()
{
    return current ? *current : logOnly;
}

Prompts *InstallPrompts(Prompts *prompts)
{
    Prompts *previous = current;
    current = prompts;
    return previous;
}

void ScriptedPrompts::showNotice(const QString &text, const QString &caption)
{
    shown.push_back({"notice", text, caption});
}

bool ScriptedPrompts::askYesNo(const QString &text, const QString &caption)
{
    // The question is recorded before it is answered, so tests also see questions asked after the
    // queue ran out.
    shown.push_back({"yesno", text, caption});
    if (yesNoAnswers.empty())
        return false;
    bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::askText(const QString &caption, const QString &label, const QString &,
                                                bool)
{
    shown.push_back({"text", label, caption});
    if (textAnswers.empty())
        return std::nullopt;
    const QString answer = textAnswers.front();
    textAnswers.pop_front();
    // A null QString cancels, while an empty but non-null one is returned as an answer.
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

QString ScriptedPrompts::pickOpenFile(const QString &caption, const QString &folder, const QString &)
{
    // Pickers record the start folder as the text, and all three share pathAnswers in call order.
    shown.push_back({"open", folder, caption});
    return takePath(pathAnswers);
}

QString ScriptedPrompts::pickSaveFile(const QString &caption, const QString &folder, const QString &)
{
    shown.push_back({"save", folder, caption});
    return takePath(pathAnswers);
}

QString ScriptedPrompts::pickFolder(const QString &caption, const QString &folder)
{
    shown.push_back({"folder", folder, caption});
    return takePath(pathAnswers);
}

QStringList ScriptedPrompts::notices() const
{
    QStringList out;
    for (const auto &s : shown)
        if (s.kind == "notice")
            out << s.text;
    return out;
}

} // namespace platform

void ShowNotice(const QString &text, const QString &caption)
{
    platform::CurrentPrompts().showNotice(text, caption.isEmpty() ? QStringLiteral("Hinweis") : caption);
}

bool AskYesNo(const QString &text, const QString &caption)
{
    return platform::CurrentPrompts().askYesNo(text, caption.isEmpty() ? QStringLiteral("Frage:") : caption);
}
