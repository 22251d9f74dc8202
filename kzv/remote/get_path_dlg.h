#pragma once
// Asks for a local folder. A caller may preset SelectedPath, shows the
// dialog modally and takes SelectedPath only after OK; without a preset the
// folder of the last use stays selected.
#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

class TGetPathDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TGetPathDlg(QWidget *parent = nullptr);

    QTreeView *DirTree;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The chosen folder (without a trailing "/", except the root).
    QString SelectedPath() const;
    void SetSelectedPath(const QString &path);

private:
    QFileSystemModel *model_;
    QString selected_;
};
