#include "DataFolderLock.h"
#include "Language.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

DataFolderLock::DataFolderLock(const QString& path) : m_path(path), m_file(path) {
    // 0: never stale by age, only when its holder is gone.
    m_file.setStaleLockTime(0);
    if (m_file.tryLock(0)) {
        m_state = State::Held;
        return;
    }
    if (m_file.error() == QLockFile::LockFailedError) {
        QString host, application;
        if (m_file.getLockInfo(&m_holder, &host, &application) && m_holder > 0) {
            m_state = State::HeldElsewhere;
            return;
        }
        m_holder = 0;
        // A lock file without a holder's name: its writer died before it was written, or is
        // writing it now. The removal refuses while a running process holds the file.
        if (m_file.removeStaleLockFile() && m_file.tryLock(0)) {
            m_state = State::Held;
            return;
        }
        if (m_file.error() == QLockFile::LockFailedError) {
            m_state = State::HeldElsewhere;
            return;
        }
    }
    m_state = State::Unavailable;
    // QLockFile says only what kind of failure it met; trying a file of our own finds why.
    m_reason = AppPaths::WhyNotWritable(QFileInfo(path).absolutePath());
}

DataFolderLock::~DataFolderLock() {
    if (m_state == State::Held)
        m_file.unlock();
}

std::unique_ptr<DataFolderLock> LockDataFolder() {
    return std::make_unique<DataFolderLock>(AppPaths::DataPath(kDataFolderLockFile));
}

QString AlreadyRunningText(Language language) {
    return Pick(language, "O Qor já está em execução", "Qor is already running");
}

QString LockUnavailableText(Language language, const DataFolderLock& lock) {
    const QString reason = lock.reason().isEmpty()
                               ? Pick(language, "motivo desconhecido", "reason unknown")
                               : lock.reason();
    return Pick(language,
                "Não foi possível criar o arquivo %1 (%2), que impede que duas cópias do Qor "
                "usem os mesmos dados. O Qor não será iniciado.",
                "Could not create the file %1 (%2), which keeps two copies of Qor off the same "
                "data. Qor will not start.")
        .arg(QDir::toNativeSeparators(lock.path()), reason);
}
