#pragma once
// Every form of KZV, created once at start in a fixed order and kept until
// the program ends.
#include <QString>

class TEditDlg;
class TGetPathDlg;
class TRecEditDlg;
class TRestartDlg;
class TRC_Frame;
class TSetEditFrm;
class SecretStore;
class TInfoDlg;
class TOverwriteDlg;
class TAttributeDlg;
class TUpDownDlg;
class TSymlinkDlg;

extern TEditDlg *EditDlg;
extern TGetPathDlg *GetPathDlg;
extern TRecEditDlg *RecEditDlg;
extern TRestartDlg *RestartDlg;
extern TRC_Frame *RC_Frame;
extern TSetEditFrm *SetEditFrm;
extern TInfoDlg *InfoDlg;
extern TOverwriteDlg *OverwriteDlg;
extern TAttributeDlg *AttributeDlg;
extern TUpDownDlg *UpDownDlg;
extern TSymlinkDlg *SymlinkDlg;

// Creates the main window (Form1) and then the dialogs, in this order:
// TForm1, TSucheIPDlg, TEditDlg, TGetPathDlg, TOverwriteDlg, TEditorFrm,
// TAttributeDlg, TRecEditDlg, TUpDownDlg, TRestartDlg, TRC_Frame,
// TSetEditFrm, TWebifDlg, TEditChannelDlg, TDelRecordDlg, TSymlinkDlg,
// TDelChannelsDlg, TDelBouquetDlg, TCamDlg, TFtpTreeDlg, TCopyInfoDlg,
// TInfoDlg, TEditGruppeDlg, TMP3AddDlg, TMP3SaveDlg, TMP3EditDlg,
// TRestoreDlg, TSetPrint1Frm, TPreviewFrm, TRestoreChannelsDlg,
// TM3USortTypeDlg. Each form joins at its place as it is written.
// `secrets` as for TForm1 (the desktop keyring when none is given).
void CreateForms(const QString &programFolder, const QString &executableFolder, SecretStore *secrets = nullptr);
// Frees them all (the main window's destruction writes the settings).
void DestroyForms();
