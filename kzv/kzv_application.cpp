#include "kzv/kzv_application.h"

#include "platform/prompts.h"

#include <exception>

KzvApplication::KzvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvion Control Center"));
}

bool KzvApplication::notify(QObject *receiver, QEvent *event)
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
