// One Qor per data folder. Each running copy loads the log, the accounts and the options at
// start and writes them back at exit, so a second copy on the same folder would silently undo
// the first one's records. The first copy holds a lock file in Conf for its whole life; a
// second start finds it held and is told so (AlreadyRunningText) instead of starting.
//
// The lock file names its holder's process; a lock left behind by a copy that died (a crash, a
// kill) is recognised as such and taken over. However long the holder runs, its lock is never
// taken for being old.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

inline constexpr char16_t kDataFolderLockFile[] = u"Conf\\qor.lock";

class DataFolderLock {
public:
    enum class State {
        Held,          // this process holds the folder
        HeldElsewhere, // another running copy holds it
        Unavailable,   // no lock file can be made here (the copy runs without one)
    };

    // Tries to take the lock file at path, without waiting.
    explicit DataFolderLock(const QString& path);
    // Releases the lock when this process holds it.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return m_state; }
    // The holder's process id when another copy holds the folder, else 0.
    qint64 holder() const { return m_holder; }

private:
    QLockFile m_file;
    State m_state = State::Unavailable;
    qint64 m_holder = 0;
};

// Takes the lock of the data folder under AppDir.
std::unique_ptr<DataFolderLock> LockDataFolder();

// What a second start tells the user (0 Portuguese, 1 English).
QString AlreadyRunningText(int languageFlag);
