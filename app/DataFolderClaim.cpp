#include "DataFolderClaim.h"

#include "Language.h"
#include "Prompter.h"

std::unique_ptr<DataFolderLock> ClaimDataFolder() {
    std::unique_ptr<DataFolderLock> lock = LockDataFolder();
    if (lock->state() != DataFolderLock::State::HeldElsewhere)
        return lock;
    prompter().information(QStringLiteral("Qor"), AlreadyRunningText(ReadStoredLanguageFlag()));
    return nullptr;
}
