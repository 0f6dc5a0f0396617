// The copies of a check's attachments and HTML bodies under Attachs: one folder per message,
// "Attachs/<message index>/", made by Qor and marked as its own, readable by the user alone.
// At the start of each check every such folder is emptied, so that files of different messages
// never meet, and removed when nothing else is left in it; nothing else under Attachs is
// touched. A folder is opened without following a
// link planted under its name, and files are written relative to it, new and never replaced.
#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

class AttachmentStore {
public:
    // The file inside a message folder that says Qor made it.
    static const char* const kMarkerName;

    explicit AttachmentStore(QString attachsDir);
    ~AttachmentStore();
    AttachmentStore(const AttachmentStore&) = delete;
    AttachmentStore& operator=(const AttachmentStore&) = delete;

    // Empties every message folder Qor made under Attachs and removes each that holds nothing
    // more (and opens Attachs afresh next time).
    void clearMessageFolders() const;

    // The folder of one message, opened on the first write and emptied then.
    class MessageFolder {
    public:
        MessageFolder(const AttachmentStore& store, int index);
        ~MessageFolder();
        MessageFolder(const MessageFolder&) = delete;
        MessageFolder& operator=(const MessageFolder&) = delete;

        // A name no other file of this message has (letter case ignored): `wanted` itself, else
        // "stem (2).ext", "stem (3).ext", ...
        QString takeName(const QString& wanted);
        // Writes a new file of a name takeName gave, mode 0600. False when it cannot be written.
        bool write(const QString& name, QByteArrayView bytes);

    private:
        bool open();
        const AttachmentStore& m_store;
        int m_index;
        int m_fd = -1;
        bool m_failed = false;
        QSet<QString> m_taken; // upper-cased
    };

private:
    // Attachs itself, made and opened on the first write and kept open until the next check:
    // a check writes the folders of many messages.
    int attachsFd(bool reopen) const;
    void closeAttachs() const;

    QString m_attachsDir;
    mutable int m_attachsFd = -1;
};
