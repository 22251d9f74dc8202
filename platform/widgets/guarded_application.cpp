/*
 * Routes every event through QApplication::notify inside a try block; a caught std::exception's
 * message, or "Unknown error" for anything else, goes to ShowNotice, and the event then counts as
 * not handled.
 */
#include "platform/widgets/guarded_application.h"

#include "platform/prompts.h"

#include <exception>

namespace platform {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowNotice(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowNotice(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace platform
