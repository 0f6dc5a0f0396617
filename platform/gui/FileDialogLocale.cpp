#include "FileDialogLocale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>

namespace {

// The columns of Qt's file list.
enum Column { Name = 0, Size = 1, Kind = 2, Modified = 3 };

// The dialog's files, with their sizes and times written in the default locale.
class LocalisedFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || !index.isValid() ||
            (index.column() != Size && index.column() != Modified))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == Modified)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // Folders show no size, as in Qt's own list.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return QLocale().formattedDataSize(files->size(source));
    }
};

class FileDialogWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt's own list exists once the dialog shows; a native dialog has none.
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QFileDialog*>(watched);
            if (dialog && !dialog->proxyModel() && dialog->findChild<QAbstractItemView*>())
                dialog->setProxyModel(new LocalisedFileColumns(dialog));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace FileDialogLocale {

void Watch() {
    static QPointer<FileDialogWatch> watch;
    if (watch || !qApp)
        return;
    watch = new FileDialogWatch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace FileDialogLocale
