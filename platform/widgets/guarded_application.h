#pragma once
// The programs' application object: an exception that escapes an event
// handler is shown as a notice instead of crossing the event loop, and the
// window stays usable.
#include <QApplication>

namespace platform {

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace platform
