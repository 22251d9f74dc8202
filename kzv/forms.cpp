/*
 * Keeps one global pointer per dialog and creates the main window first, then each dialog with
 * that window as its parent, so deleting the window frees the dialogs too. The edit dialog must
 * exist before the search dialog is linked to it. The transfer hook installed here reads UpDownDlg
 * when it runs, not when it is made. DestroyForms deletes Form1 and then clears every pointer, so
 * later code finds null instead of a freed dialog.
 */
#include "kzv/forms.h"

#include "kzv/channels/set_edit_frm.h"
#include "kzv/form1.h"
#include "kzv/never_shown_forms.h"
#include "kzv/remote/edit_dlg.h"
#include "kzv/remote/get_path_dlg.h"
#include "kzv/remote/small_ftp_dialogs.h"
#include "kzv/remote/suche_ip_dlg.h"
#include "kzv/remote/up_down_dlg.h"
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "platform/widgets/info_dlg.h"

#include <QSpinBox>

TEditDlg *EditDlg = nullptr;
TGetPathDlg *GetPathDlg = nullptr;
TRecEditDlg *RecEditDlg = nullptr;
TRestartDlg *RestartDlg = nullptr;
TRC_Frame *RC_Frame = nullptr;
TSetEditFrm *SetEditFrm = nullptr;
TInfoDlg *InfoDlg = nullptr;
TOverwriteDlg *OverwriteDlg = nullptr;
TAttributeDlg *AttributeDlg = nullptr;
TUpDownDlg *UpDownDlg = nullptr;
TSymlinkDlg *SymlinkDlg = nullptr;

void CreateForms(const QString &programFolder, const QString &executableFolder, SecretStore *secrets)
{
    // Dialogs are children of the main window: centred on it, freed with it.
    auto *form = new TForm1(programFolder, executableFolder, secrets);
    SucheIPDlg = new TSucheIPDlg(form);
    EditDlg = new TEditDlg(form);
    // This needs EditDlg created on the line above.
    SucheIPDlg->TraceQuestion = EditDlg;
    GetPathDlg = new TGetPathDlg(form);
    OverwriteDlg = new TOverwriteDlg(form);
    AttributeDlg = new TAttributeDlg(form);
    RecEditDlg = new TRecEditDlg(form);
    UpDownDlg = new TUpDownDlg(*form->Session().Files, form);
    // Every transfer of the program shows this dialog; the packet delays
    // are the main window's settings.
    form->Session().Files->ShowTransferDialog = [form] {
        TransferEngine &engine = UpDownDlg->Engine;
        engine.PacketDelayUp = form->PacketDelayUp;
        engine.PacketDelayDown = form->PacketDelayDown;
        const TransferOutcome outcome = UpDownDlg->RunModal();
        form->PacketDelayUpEdit->setValue(engine.PacketDelayUp);
        form->PacketDelayDownEdit->setValue(engine.PacketDelayDown);
        return outcome;
    };
    RestartDlg = new TRestartDlg(form);
    RC_Frame = new TRC_Frame(form);
    SetEditFrm = new TSetEditFrm(form);
    SymlinkDlg = new TSymlinkDlg(form);
    InfoDlg = new TInfoDlg(form);
}

void DestroyForms()
{
    delete Form1;
    SucheIPDlg = nullptr;
    EditDlg = nullptr;
    GetPathDlg = nullptr;
    RecEditDlg = nullptr;
    RestartDlg = nullptr;
    RC_Frame = nullptr;
    SetEditFrm = nullptr;
    InfoDlg = nullptr;
    OverwriteDlg = nullptr;
    AttributeDlg = nullptr;
    UpDownDlg = nullptr;
    SymlinkDlg = nullptr;
}
