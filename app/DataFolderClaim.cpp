#include "DataFolderClaim.h"

#include "Language.h"
#include "Prompter.h"

std::unique_ptr<DataFolderLock> ClaimDataFolder() {
    std::unique_ptr<DataFolderLock> lock = LockDataFolder();
    switch (lock->state()) {
    case DataFolderLock::State::Held:
        return lock;
    case DataFolderLock::State::HeldElsewhere:
        prompter().information(QStringLiteral("Qor"), AlreadyRunningText(ReadStoredLanguage()));
        break;
    case DataFolderLock::State::Unavailable:
        prompter().error(QStringLiteral("Qor"), LockUnavailableText(ReadStoredLanguage(), *lock));
        break;
    }
    return nullptr;
}
