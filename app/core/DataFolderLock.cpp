#include "DataFolderLock.h"
#include "Language.h"

#include "AppPaths.h"

DataFolderLock::DataFolderLock(const QString& path) : m_file(path) {
    // 0: never stale by age, only when its holder is gone.
    m_file.setStaleLockTime(0);
    if (m_file.tryLock(0)) {
        m_state = State::Held;
        return;
    }
    QString host, application;
    if (m_file.getLockInfo(&m_holder, &host, &application) && m_holder > 0)
        m_state = State::HeldElsewhere;
    else
        m_holder = 0;
}

DataFolderLock::~DataFolderLock() {
    if (m_state == State::Held)
        m_file.unlock();
}

std::unique_ptr<DataFolderLock> LockDataFolder() {
    return std::make_unique<DataFolderLock>(AppPaths::dataPath(kDataFolderLockFile));
}

QString AlreadyRunningText(int languageFlag) {
    return pick(languageFlag, "O Qor já está em execução", "Qor is already running");
}
