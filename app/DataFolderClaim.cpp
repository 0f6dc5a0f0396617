#include "DataFolderClaim.h"

#include "Language.h"
#include "Prompter.h"

// Keeps the lock only when it is held here. Otherwise it tells the user why through the prompter,
// in the stored language, and returns null.
std::unique_ptr<DataFolderLock> ClaimDataFolder() {
    std::unique_ptr<DataFolderLock> lock = LockDataFolder();
    switch (lock->state()) {
    case DataFolderLock::State::Held:
        return lock;
    case DataFolderLock::State::HeldElsewhere:
        CurrentPrompter().information(QStringLiteral("Qor"),
                                      AlreadyRunningText(ReadStoredLanguage()));
        break;
    case DataFolderLock::State::Unavailable:
        CurrentPrompter().error(QStringLiteral("Qor"),
                                LockUnavailableText(ReadStoredLanguage(), *lock));
        break;
    }
    return nullptr;
}
