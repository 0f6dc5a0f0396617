// A GoogleTest fixture whose tests share private Dovecot servers. The suite's SetUpTestSuite
// adds them (addServer) and starts them (startServers) when Dovecot is installed; they go after
// the suite's last test. Each test skips, naming the cause, when Dovecot is not installed (a
// failure under QOR_REQUIRE_PEERS=1), and fails with the servers' logs when one did not start.
// `Suite` is the fixture itself, so that every suite has servers of its own.
#pragma once

#include "DovecotServer.h"
#include "Peers.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

template <class Suite> class DovecotSuite : public ::testing::Test {
public:
    static void TearDownTestSuite() {
        s_servers.clear();
        s_started = false;
    }

protected:
    // A server, not started yet, that lives until the suite ends.
    static DovecotServer* addServer(const QString& address, int users) {
        s_servers.push_back(std::make_unique<DovecotServer>(address, users));
        return s_servers.back().get();
    }
    // Starts every server added; `prepared` is false when something they need (certificates)
    // could not be made, which fails every test as a server that did not start does.
    static void startServers(bool prepared = true) {
        s_started = prepared;
        for (const auto& server : s_servers)
            s_started = server->start() && s_started;
    }
    static const std::vector<std::unique_ptr<DovecotServer>>& servers() { return s_servers; }

    void SetUp() override {
        if (!DovecotServer::isInstalled())
            QOR_SKIP_UNLESS_REQUIRED("dovecot is not on PATH (package dovecot-pop3d)");
        QString logs;
        for (const auto& server : s_servers)
            logs += server->log();
        ASSERT_TRUE(s_started) << "Dovecot did not start:\n" << logs.toStdString();
    }

private:
    static inline std::vector<std::unique_ptr<DovecotServer>> s_servers;
    static inline bool s_started = false;
};
