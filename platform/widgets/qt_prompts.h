/*
 * Binds the Prompts interface to Qt's modal dialogs; each override forwards to one QMessageBox,
 * QInputDialog or QFileDialog call, and the pickers return an empty string when cancelled.
 */
#pragma once
// The real dialogs behind the prompts interface.
#include "platform/prompts.h"

namespace platform {

class QtPrompts : public Prompts
{
public:
    void showNotice(const QString &text, const QString &caption) override;
    bool askYesNo(const QString &text, const QString &caption) override;
    // password masks the typed characters; nullopt means the dialog was cancelled.
    std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial,
                                   bool password) override;
    QString pickOpenFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString pickSaveFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString pickFolder(const QString &caption, const QString &folder) override;
};

} // namespace platform
