/*
 * Builds a folder picker over a file-system model that lists only folders and drives, and shows
 * only the name column with no header. The tree's current item is copied into selected_, which
 * SelectedPath returns. SetSelectedPath sets selected_ directly and moves the tree to that folder
 * when the model has an index for it. The constructor starts at the home folder.
 */
#include "kzv/remote/get_path_dlg.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TGetPathDlg::TGetPathDlg(QWidget *parent) : QDialog(parent), model_(new QFileSystemModel(this))
{
    setObjectName("GetPathDlg");
    setWindowTitle(QStringLiteral("Select Path"));
    resize(384, 277);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    DirTree = new QTreeView(this);
    DirTree->setObjectName("DirTree");
    DirTree->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        DirTree->hideColumn(c);
    DirTree->header()->hide();
    DirTree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index, meaning there is no current item, leaves the last chosen path
                // in place.
                if (current.isValid())
                    selected_ = model_->filePath(current);
            });
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *column = new QVBoxLayout(this);
    column->addWidget(DirTree, 1);
    column->addLayout(buttons);
    SetSelectedPath(QDir::homePath());
}

QString TGetPathDlg::SelectedPath() const
{
    return selected_;
}

void TGetPathDlg::SetSelectedPath(const QString &path)
{
    // cleanPath removes a trailing slash and "." parts, so "/home/u/./x/" becomes "/home/u/x".
    const QString clean = QDir::cleanPath(path);
    const QModelIndex index = model_->index(clean);
    // selected_ is stored even when the model has no index for the path, so SelectedPath returns
    // it while the tree keeps its previous current row.
    selected_ = clean;
    if (index.isValid()) {
        DirTree->setCurrentIndex(index);
        DirTree->scrollTo(index);
    }
}
