// Guidedesk: the programme guide of the receiver over SVDRP. Command line:
// receiver address, SVDRP port; a third argument (KZV's language) is ignored.
#include "guidedesk/form1.h"
#include "guidedesk/guidedesk_texts.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/widgets/guarded_application.h"
#include "platform/widgets/qt_prompts.h"

#include <QTimer>

int main(int argc, char **argv)
{
    platform::GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Guidedesk"));
    platform::QtPrompts prompts;
    platform::ScopedPrompts installed(&prompts);
    RegisterGuidedeskTexts();

    CreateForms({.programFolder = ProgramFolder(), .arguments = app.arguments().mid(1)});
    Form1->show();
    // Without a window manager the window may never become active; the
    // first activation's work runs all the same (a second call does nothing).
    QTimer::singleShot(0, Form1, [] { Form1->FormActivate(); });
    const int result = app.exec();
    DestroyForms();
    return result;
}
