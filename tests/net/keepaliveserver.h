#pragma once

#include "loopbacksocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server that keeps its connections open between requests, as servers that
// answer keep-alive do, and counts the connections it accepted. It can also hang up on a kept
// connection the two ways servers do: after the connection sat idle for a while, or just as
// the next request arrives (the request is read, no byte of an answer is sent).
class KeepAliveServer
{
public:
    enum class HangUp { Never, WhenIdle, OnNextRequest };

    explicit KeepAliveServer(std::string body, HangUp hangUp = HangUp::Never, int idleMs = 30)
        : m_body(std::move(body)), m_hangUp(hangUp), m_idleMs(idleMs)
    {
        m_socket = boundLoopbackSocket(&m_port);
        ::listen(m_socket, 8);
        m_thread = std::thread([this] { serve(); });
    }

    ~KeepAliveServer()
    {
        m_stop = true;
        m_thread.join();
        for (const Client &client : m_clients)
            ::close(client.fd);
        ::close(m_socket);
    }

    std::string root() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int connections() const { return m_connections; }
    int answers() const { return m_answers; }
    // The head of the last request that was read.
    std::string lastRequest() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Client
    {
        int fd;
        std::string pending;
        int answered = 0;
        Clock::time_point lastAnswer;
    };

    void serve()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_socket, POLLIN, 0}};
            for (const Client &client : m_clients)
                fds.push_back({client.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 5);
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept(m_socket, nullptr, nullptr);
                if (fd >= 0) {
                    m_clients.push_back({fd, {}, 0, Clock::now()});
                    ++m_connections;
                }
            }
            std::vector<Client> kept;
            for (size_t i = 0; i < m_clients.size(); ++i) {
                Client client = m_clients[i];
                const short events = i + 1 < fds.size() ? fds[i + 1].revents : 0;
                if (events && !readFrom(client)) {
                    ::close(client.fd);
                    continue;
                }
                const bool idle = Clock::now() - client.lastAnswer > std::chrono::milliseconds(m_idleMs);
                if (m_hangUp == HangUp::WhenIdle && client.answered > 0 && idle) {
                    ::close(client.fd);
                    continue;
                }
                kept.push_back(client);
            }
            m_clients = kept;
        }
    }

    // Reads what arrived and answers each whole request; false when the connection is to end.
    bool readFrom(Client &client)
    {
        char buffer[4096];
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        client.pending.append(buffer, size_t(got));
        size_t end;
        while ((end = client.pending.find("\r\n\r\n")) != std::string::npos) {
            {
                const std::lock_guard lock(m_mutex);
                m_lastRequest = client.pending.substr(0, end);
            }
            client.pending.erase(0, end + 4);
            if (m_hangUp == HangUp::OnNextRequest && client.answered > 0)
                return false;
            // An HTTP/1.0 connection stays open only when the client asked for it.
            std::string head = m_lastRequest;
            for (char &c : head)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const bool keep = head.find("\r\nconnection: keep-alive") != std::string::npos;
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size())
                + (keep ? "\r\nConnection: Keep-Alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + m_body;
            // Counted before it is sent: the client may read the whole answer, and the test
            // look at the count, before this thread runs again.
            ++client.answered;
            ++m_answers;
            ::send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            client.lastAnswer = Clock::now();
            if (!keep)
                return false;
        }
        return true;
    }

    std::string m_body;
    HangUp m_hangUp;
    int m_idleMs;
    int m_socket = -1;
    int m_port = 0;
    std::vector<Client> m_clients; // the serving thread's own
    std::atomic<int> m_connections{0};
    std::atomic<int> m_answers{0};
    mutable std::mutex m_mutex;
    std::string m_lastRequest;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
