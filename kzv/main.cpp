// KZV: the control centre for the receiver. Takes no command-line arguments.
#include "kzv/form1.h"
#include "kzv/forms.h"
#include "kzv/kzv_application.h"
#include "kzv/kzv_texts.h"
#include "platform/paths.h"
#include "platform/widgets/qt_prompts.h"

#include <QTimer>

int main(int argc, char **argv)
{
    KzvApplication app(argc, argv);
    platform::QtPrompts prompts;
    platform::ScopedPrompts installed(&prompts);
    RegisterKzvTexts();

    CreateForms(ProgramFolder(), ExecutableFolder());
    Form1->show();
    // without a window manager the window may never be activated; the first
    // activation's work runs all the same (a second call does nothing)
    QTimer::singleShot(0, Form1, [] { Form1->FormActivate(); });
    const int result = app.exec();
    DestroyForms();
    return result;
}
