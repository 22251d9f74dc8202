/*
 * Implements the prompts with Qt's standard static dialogs, each parented to the currently active
 * window. The two message boxes first clear every override cursor; the text input reports a cancel
 * as an empty optional, the pickers as an empty path.
 */
#include "platform/widgets/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {
// Null when no window of the application is active; the dialogs then open as top-level windows.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

void QtPrompts::showNotice(const QString &text, const QString &caption)
{
    // an hourglass set by the caller must not stay over the box
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QMessageBox::information(dialogParent(), caption, text, QMessageBox::Ok);
}

bool QtPrompts::askYesNo(const QString &text, const QString &caption)
{
    // restoreOverrideCursor pops one level of the cursor stack, so the loop empties nested
    // overrides as well.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // No is the default button, so pressing Enter without choosing answers false.
    return QMessageBox::question(dialogParent(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::askText(const QString &caption, const QString &label, const QString &initial,
                                          bool password)
{
    bool ok = false;
    QString value = QInputDialog::getText(dialogParent(), caption, label,
                                          password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // A cancel gives nullopt, which keeps it apart from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return value;
}

QString QtPrompts::pickOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, folder, filter);
}

QString QtPrompts::pickSaveFile(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, folder, filter);
}

QString QtPrompts::pickFolder(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(dialogParent(), caption, folder);
}

} // namespace platform
