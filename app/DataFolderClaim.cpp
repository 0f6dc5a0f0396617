#include "DataFolderClaim.h"

#include "Language.h"
#include "Prompter.h"

std::unique_ptr<DataFolderLock> ClaimDataFolder() {
    std::unique_ptr<DataFolderLock> lock = LockDataFolder();
    switch (lock->state()) {
    case DataFolderLock::State::Held:
        return lock;
    case DataFolderLock::State::HeldElsewhere:
        prompter().information(QStringLiteral("Qor"), AlreadyRunningText(ReadStoredLanguageFlag()));
        break;
    case DataFolderLock::State::Unavailable:
        prompter().error(QStringLiteral("Qor"),
                         LockUnavailableText(ReadStoredLanguageFlag(), *lock));
        break;
    }
    return nullptr;
}
