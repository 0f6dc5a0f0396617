// Reads received messages on a thread of its own, so that a hostile message (a million parts,
// a deep nesting) costs the window no time: the window hands over the bytes and gets each
// result back on its own thread, in the order it asked, through its event loop.
#pragma once

#include "MessageAdapter.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

class MessageParseQueue : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<MailMessage(QByteArrayView raw)>;

    // `reader` reads one message (MailMessage::parse when empty); it runs on the queue's thread.
    explicit MessageParseQueue(Reader reader = {}, QObject* parent = nullptr);
    // Waits for the message being read; results not yet delivered are dropped.
    ~MessageParseQueue() override;

    // Reads `raw` and then calls `done` with the message on this object's thread.
    void parse(QByteArray raw, std::function<void(const MailMessage&)> done);
    // Calls `done` on this object's thread after every result asked for before it.
    void after(std::function<void()> done);
    // Drops the results not yet delivered (their messages are not read if not begun yet);
    // calls of after() still come.
    void discardPending();

private:
    Reader m_reader;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    std::atomic<quint64> m_generation{0};
};
