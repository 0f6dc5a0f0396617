// Reads received messages on threads of its own, so that a hostile message (a million parts,
// a deep nesting) costs the window no time: the window hands over the bytes and gets each
// result back on its own thread, in the order it asked, through its event loop. What the window
// wants to know of a read message beyond it (its texts as the window keeps them, the user rules
// its header and body meet) is found on the same thread right after. A few threads read messages
// side by side, each taking the next message in line when it is free; a result that is ready
// before those asked for earlier waits for them.
#pragma once

#include "MessageAdapter.h"
#include "MessageReadAhead.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class MessageParseQueue : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<MailMessage(QByteArrayView raw)>;
    // Looks further at a message that was read; runs on the thread that read it.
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
    // Hands over the result of request `ticket` (empty when there is nothing to deliver); called
    // on any thread. Results are queued for this object's thread in the order of their tickets,
    // and those that wait are delivered together, so a busy window is woken once for many.
    void finish(quint64 ticket, std::function<void()> result);
    quint64 takeTicket();
    void deliverWaiting();
    // Reads the requests first in line until none is left, then counts its thread as idle;
    // runs on reading thread `reader`.
    void readRequests(size_t reader);

    struct Request {
        quint64 ticket = 0;
        quint64 generation = 0;
        QByteArray raw;
        Examiner examine;
        std::function<void(const MailMessage&, const MessageReadAhead&)> done;
    };

    Reader m_reader;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::vector<QObject*> m_readers; // one per thread, living there
    std::atomic<quint64> m_generation{0};
    std::mutex m_mutex;                               // guards everything below
    quint64 m_nextTicket = 0;                         // given to the next request
    quint64 m_dueTicket = 0;                          // the request whose result goes out next
    std::deque<Request> m_requests;                   // not yet taken by a reading thread
    std::vector<size_t> m_idleReaders;                // threads with nothing to read
    std::map<quint64, std::function<void()>> m_early; // results ready before their turn
    std::deque<std::function<void()>> m_waiting;      // in the order asked
    bool m_deliveryPosted = false;                    // a deliverWaiting() call is on its way
};
