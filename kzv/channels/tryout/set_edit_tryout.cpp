// Opens the channel-list editor on a local list file or set folder, so it
// can be tried before the editing cycle shows it:
//   kzv-set-edit PATH      (a .conf file, or a folder holding vdr/ or video/)
#include "kzv/channels/set_edit_frm.h"
#include "platform/widgets/qt_prompts.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIST-FILE-OR-SET-FOLDER\n", argv[0]);
        return 2;
    }
    platform::QtPrompts prompts;
    platform::ScopedPrompts scoped(&prompts);
    TSetEditFrm editor;
    return editor.openLocal(QString::fromLocal8Bit(argv[1])) == QDialog::Accepted ? 0 : 1;
}
