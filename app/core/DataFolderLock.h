// One Qor per data folder. Each running copy loads the log, the accounts and the options at
// start and writes them back at exit, so a second copy on the same folder would silently undo
// the first one's records. The first copy holds a lock file in Conf for its whole life; a
// second start finds it held and is told so (AlreadyRunningText) instead of starting. A copy
// that cannot take the lock at all (a full disk, a folder it may not write) does not start
// either: it could not know whether another copy runs.
//
// The lock file names its holder's process; a lock left behind by a copy that died (a crash, a
// kill) is recognised as such and taken over, and so is a lock file that names no process (cut
// short by a crash) once no running process holds it. However long the holder runs, its lock
// is never taken for being old.
#pragma once

#include "Language.h"

#include <QLockFile>
#include <QString>

#include <memory>

inline constexpr char16_t kDataFolderLockFile[] = u"Conf\\qor.lock";

class DataFolderLock {
public:
    enum class State {
        Held,          // this process holds the folder
        HeldElsewhere, // another running copy holds it
        Unavailable,   // no lock file can be made here (reason() says why)
    };

    // Tries to take the lock file at path, without waiting.
    explicit DataFolderLock(const QString& path);
    // Releases the lock when this process holds it.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return m_state; }
    // The holder's process id when another copy holds the folder and says so, else 0.
    qint64 holder() const { return m_holder; }
    // Why the lock file cannot be made, in the system's words (Unavailable only).
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QLockFile m_file;
    State m_state = State::Unavailable;
    qint64 m_holder = 0;
    QString m_reason;
};

// Takes the lock of the data folder under AppDir.
std::unique_ptr<DataFolderLock> LockDataFolder();

// What a second start tells the user.
QString AlreadyRunningText(Language language);
// What a start that cannot take the lock tells the user before it ends.
QString LockUnavailableText(Language language, const DataFolderLock& lock);
