#include "Pop3Thread.h"

Pop3Thread::Pop3Thread(Pop3SessionOptions options) : m_worker(new Pop3Worker(options)) {
    m_thread.setObjectName(QStringLiteral("pop3"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

Pop3Thread::~Pop3Thread() {
    m_worker->cancel();
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // the thread has ended, so nothing else uses it any more
}
