#include "kzv/forms.h"

#include "kzv/form1.h"

TEditDlg *EditDlg = nullptr;
TGetPathDlg *GetPathDlg = nullptr;
TRecEditDlg *RecEditDlg = nullptr;
TRestartDlg *RestartDlg = nullptr;
TRC_Frame *RC_Frame = nullptr;
platform::TInfoDlg *InfoDlg = nullptr;

void CreateForms(const QString &programFolder, const QString &executableFolder)
{
    new TForm1(programFolder, executableFolder);
}

void DestroyForms()
{
    delete Form1;
}
