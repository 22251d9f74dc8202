/*
 * Builds ReceiverDefaults from the Login and Password keys of the Receiver section of an ini file,
 * found through $KZV_DEFAULTS or beside the executable.
 */
#include "platform/receiver_defaults.h"

#include "platform/ini_file.h"
#include "platform/paths.h"

ReceiverDefaults LoadReceiverDefaults(const QString &fileName)
{
    IniFile ini(fileName);
    return {ini.readString("Receiver", "Login", QString()), ini.readString("Receiver", "Password", QString())};
}

ReceiverDefaults LoadReceiverDefaults()
{
    QString file = qEnvironmentVariable("KZV_DEFAULTS");
    if (file.isEmpty())
        file = ExecutableFolder() + "receiver-defaults.ini";
    return LoadReceiverDefaults(file);
}
