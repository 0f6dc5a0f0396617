// Records every signal a Pop3Worker sends, on the test's thread, and waits for the end.
#pragma once

#include "Pop3Worker.h"

#include <QObject>
#include <optional>

class RequestRecorder : public QObject {
    Q_OBJECT
public:
    explicit RequestRecorder(Pop3Worker* worker);

    // Runs the event loop until a request ends or timeoutMs pass; true when one ended.
    bool waitFinished(int timeoutMs = 20'000);
    // Runs the event loop until `fetched` has at least count messages.
    bool waitFetched(int count, int timeoutMs = 20'000);

    int mailboxCount = -1;
    QList<Pop3FetchedMessage> fetched;
    QList<int> unlisted;
    QList<Pop3Status> errors;
    std::optional<Pop3DeletionReport> report;
    std::optional<Pop3Outcome> outcome;
    int connectedCount = 0;

    void reset();
};
