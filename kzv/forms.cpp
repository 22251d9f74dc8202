#include "kzv/forms.h"

#include "kzv/channels/set_edit_frm.h"
#include "kzv/form1.h"
#include "kzv/never_shown_forms.h"
#include "kzv/remote/edit_dlg.h"
#include "kzv/remote/get_path_dlg.h"
#include "kzv/remote/suche_ip_dlg.h"
#include "platform/widgets/info_dlg.h"

TEditDlg *EditDlg = nullptr;
TGetPathDlg *GetPathDlg = nullptr;
TRecEditDlg *RecEditDlg = nullptr;
TRestartDlg *RestartDlg = nullptr;
TRC_Frame *RC_Frame = nullptr;
TSetEditFrm *SetEditFrm = nullptr;
TInfoDlg *InfoDlg = nullptr;

void CreateForms(const QString &programFolder, const QString &executableFolder, SecretStore *secrets)
{
    // Dialogs are children of the main window: centred on it, freed with it.
    auto *form = new TForm1(programFolder, executableFolder, secrets);
    SucheIPDlg = new TSucheIPDlg(form);
    EditDlg = new TEditDlg(form);
    SucheIPDlg->TraceQuestion = EditDlg;
    GetPathDlg = new TGetPathDlg(form);
    RecEditDlg = new TRecEditDlg(form);
    RestartDlg = new TRestartDlg(form);
    RC_Frame = new TRC_Frame(form);
    SetEditFrm = new TSetEditFrm(form);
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
}
