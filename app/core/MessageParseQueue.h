// Reads received messages on a thread of its own, so that a hostile message (a million parts,
// a deep nesting) costs the window no time: the window hands over the bytes and gets each
// result back on its own thread, in the order it asked, through its event loop. What the window
// wants to know of a read message beyond it (its texts as the window keeps them, the user rules
// its header and body meet) is found on a second thread while the first reads the next message.
#pragma once

#include "MessageAdapter.h"
#include "MessageReadAhead.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class MessageParseQueue : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<MailMessage(QByteArrayView raw)>;
    // Looks further at a message that was read; runs on the queue's second thread.
    using Examiner = std::function<MessageReadAhead(const MailMessage& message)>;

    // `reader` reads one message (MailMessage::parse when empty); it runs on the queue's thread.
    explicit MessageParseQueue(Reader reader = {}, QObject* parent = nullptr);
    // Waits for the messages being read and examined; results not yet delivered are dropped.
    ~MessageParseQueue() override;

    // Reads `raw` and then calls `done` with the message on this object's thread.
    void parse(QByteArray raw, std::function<void(const MailMessage&)> done);
    // Reads `raw`, has `examine` look at the message, and calls `done` with both on this
    // object's thread, in the same order as every other result.
    void parse(QByteArray raw, Examiner examine,
               std::function<void(const MailMessage&, const MessageReadAhead&)> done);
    // Calls `done` on this object's thread after every result asked for before it.
    void after(std::function<void()> done);
    // Drops the results not yet delivered (their messages are not read if not begun yet);
    // calls of after() still come.
    void discardPending();

private:
    // Queues a result for this object's thread (called on the examining thread). Results that
    // wait are delivered together, so a busy window is woken once for many, not once each.
    void deliver(std::function<void()> result);
    void deliverWaiting();

    Reader m_reader;
    QThread m_readThread, m_examineThread;
    QObject* m_reading = nullptr;   // lives on m_readThread
    QObject* m_examining = nullptr; // lives on m_examineThread
    std::atomic<quint64> m_generation{0};
    std::mutex m_waitingMutex;
    std::deque<std::function<void()>> m_waiting; // in the order asked
    bool m_deliveryPosted = false;               // a deliverWaiting() call is on its way
};
