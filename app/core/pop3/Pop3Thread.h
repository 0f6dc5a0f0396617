// Owns the worker thread of the POP3 client and its worker.
#pragma once

#include "Pop3Worker.h"

#include <QThread>

class Pop3Thread {
public:
    explicit Pop3Thread(Pop3SessionOptions options = {});
    // Cancels whatever runs (nothing half done is deleted) and waits for the thread to end.
    ~Pop3Thread();
    Pop3Thread(const Pop3Thread&) = delete;
    Pop3Thread& operator=(const Pop3Thread&) = delete;

    Pop3Worker* worker() const { return m_worker; }

private:
    QThread m_thread;
    Pop3Worker* m_worker;
};
