#pragma once
// The application object: an exception that escapes an event handler is
// shown as a notice instead of crossing the event loop, and the window
// stays usable.
#include <QApplication>

class KzvApplication : public QApplication
{
public:
    KzvApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
