#pragma once
// Where the programs keep their files.
#include <QString>

// The per-user folder of settings, work folders and backups, with a trailing
// "/": $KZV_HOME when set, else ~/.config/kzv/. Created when missing.
QString ProgramFolder();

// The folder of the running executable, with a trailing "/"; the add-on
// programs and the receiver defaults file lie there.
QString ExecutableFolder();

// Windows-era default folders such as "c:\" stand for the user's home.
QString HomeFolder();
