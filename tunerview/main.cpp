// Tunerview: live TV of the receiver beside a remote-control pad.
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/widgets/qt_prompts.h"
#include "tunerview/libvlc_player.h"
#include "tunerview/tunerview_window.h"

#include <QApplication>
#include <QGuiApplication>

#include <exception>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tunerview"));
    platform::QtPrompts prompts;
    platform::InstallPrompts(&prompts);
    // The arguments KZV passes are not needed: kzv.ini says everything.
    KeychainSecretStore keychain;
    SecretStoreWithFallback secrets(keychain);
    try {
        TunerviewServices services;
        services.programFolder = ProgramFolder();
        services.secrets = &secrets;
        services.receiverDefaults = LoadReceiverDefaults();
        // The picture is embedded where the window system lets a native
        // child window be handed over; elsewhere the player opens its own.
        auto player = std::make_unique<LibVlcPlayer>(QStringList(), QGuiApplication::platformName() == "xcb");
        if (player->ok())
            services.player = std::move(player);
        TForm1 form(std::move(services));
        form.show();
        return app.exec();
    } catch (const std::exception &error) {
        ShowNotice(QString::fromStdString(error.what()));
        return 1;
    }
}
