#pragma once
// A viewer window for tests: files in a temporary folder, a recording player,
// short waits, dialogs answered at once (the timed notice runs its short
// countdown), notices and shown dialogs recorded.
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "temp_folder.h"
#include "tunerview/epg_dlg.h"
#include "tunerview/ftp_frm.h"
#include "tunerview/info_frm.h"
#include "tunerview/tunerview_window.h"

#include <QTreeWidget>

#include <memory>

struct ViewerHarness
{
    TempFolder folder;
    MemorySecretStore secrets;
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts scopedPrompts{&prompts};
    RecordingPlayer *player = nullptr;
    QList<int> wakeNotices;    // countdown of each timed notice shown
    QStringList scheduleShown; // titles in the schedule dialog when it was shown
    QStringList dialogs;       // other dialogs shown
    QStringList ftpProtocol;   // commands and replies of the viewer's FTP connection

    void writeKzvIni(const QString &address, quint16 svdrpPort, const QString &login = "root")
    {
        folder.write("kzv.ini", "[Network]\nCorvoIP=" + address.toUtf8() + "\nSvdrpPort=" +
                                    QByteArray::number(svdrpPort) + "\n[FTP]\nLogin=" + login.toUtf8() +
                                    "\n[System]\nLanguage=1\n");
    }

    std::unique_ptr<TForm1> makeWindow(quint16 ftpPort, int tickMs)
    {
        TunerviewServices s;
        s.programFolder = folder.path() + "/";
        s.secrets = &secrets;
        s.receiverDefaults = {"root", "secret"};
        auto p = std::make_unique<RecordingPlayer>();
        player = p.get();
        s.player = std::move(p);
        s.svdrpTickMs = tickMs;
        s.infoTickMs = 1;
        s.ftpPort = ftpPort;
        s.ftpReplyTimeoutMs = 10000;
        s.execDialog = [this](QDialog &d) {
            if (auto *info = qobject_cast<TInfoFrm *>(&d)) {
                wakeNotices << info->CountdownSeconds;
                return d.exec();
            }
            if (auto *epg = qobject_cast<TEPGDlg *>(&d)) {
                for (int i = 0; i < epg->EpgListe->topLevelItemCount(); ++i)
                    scheduleShown << epg->EpgListe->topLevelItem(i)->text(1);
                return int(QDialog::Accepted);
            }
            dialogs << d.objectName();
            return int(QDialog::Accepted);
        };
        auto w = std::make_unique<TForm1>(std::move(s));
        QObject::connect(w->FTPFrm, &TFTPFrm::protocolLine, [this](const QString &l) { ftpProtocol << l; });
        return w;
    }
};
