/*
 * Builds the guarded application and sets the program's application name.
 */
#include "kzv/kzv_application.h"

KzvApplication::KzvApplication(int &argc, char **argv) : platform::GuardedApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvion Control Center"));
}
