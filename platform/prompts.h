#pragma once
// Every message box, question and picker goes through one injectable
// interface, so tests answer them and the programs show real dialogs.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace platform {

class Prompts
{
public:
    virtual ~Prompts() = default;
    virtual void showNotice(const QString &text, const QString &caption) = 0;
    // true only for Yes; closing the box counts as No
    virtual bool askYesNo(const QString &text, const QString &caption) = 0;
    // one-line text input; nullopt when cancelled
    virtual std::optional<QString> askText(const QString &caption, const QString &label,
                                           const QString &initial, bool password) = 0;
    // file and folder pickers; an empty text when cancelled
    virtual QString pickOpenFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString pickSaveFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString pickFolder(const QString &caption, const QString &folder) = 0;
};

// The prompts in use; without an installed one, notices go to the log and
// questions are answered No / cancelled.
Prompts &CurrentPrompts();
// Installs `prompts` (not owned) and returns the one it replaces.
Prompts *InstallPrompts(Prompts *prompts);

// Test double: answers from queues and records everything asked.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        QString kind; // "notice", "yesno", "text", "open", "save", "folder"
        QString text;
        QString caption;
    };

    std::deque<bool> yesNoAnswers;                  // empty queue answers No
    std::deque<QString> textAnswers;                // a null QString or an empty queue cancels
    std::deque<QString> pathAnswers;                // empty queue cancels
    std::vector<Shown> shown;

    void showNotice(const QString &text, const QString &caption) override;
    bool askYesNo(const QString &text, const QString &caption) override;
    std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial,
                                   bool password) override;
    QString pickOpenFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString pickSaveFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString pickFolder(const QString &caption, const QString &folder) override;

    QStringList notices() const;
};

// Installs a prompts object for the lifetime of a scope (tests).
class ScopedPrompts
{
public:
    explicit ScopedPrompts(Prompts *p) : previous_(InstallPrompts(p)) {}
    ~ScopedPrompts() { InstallPrompts(previous_); }
    ScopedPrompts(const ScopedPrompts &) = delete;
    ScopedPrompts &operator=(const ScopedPrompts &) = delete;

private:
    Prompts *previous_;
};

} // namespace platform

// The information box; caption "Hinweis" when none is given.
void ShowNotice(const QString &text, const QString &caption = QString());
// The yes/no question; caption "Frage:" when none is given. True only for Yes.
bool AskYesNo(const QString &text, const QString &caption = QString());
