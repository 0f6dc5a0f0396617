// Makes a folder read-only for the life of the object, for the superuser too. Permission bits
// do not stop the superuser, so then the folder is bound read-only onto itself, in a private
// mount namespace of the calling thread that nothing outside the test sees.
#pragma once

#include <QString>

namespace QorTest {

// Moves the calling thread, once, into a mount namespace of its own whose mounts propagate
// nowhere. Empty on success, else the reason (inside a chroot, where "/" is not a mount point,
// the reason says so).
QString EnterPrivateMounts();

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder(); // writable again
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when the folder refuses writes now, else why it could not be made to.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    bool m_mounted = false;
    bool m_permissionsChanged = false;
};

} // namespace QorTest
