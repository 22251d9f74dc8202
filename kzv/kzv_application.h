#pragma once
// The application object: an exception that escapes an event handler is
// shown as a notice instead of crossing the event loop, and the window
// stays usable.
#include "platform/widgets/guarded_application.h"

class KzvApplication : public platform::GuardedApplication
{
public:
    KzvApplication(int &argc, char **argv);
};
