#pragma once

#include "loopbacksocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback server that answers every connection with one fixed byte string (or with
// nothing) and closes it: responses that a well-behaved HTTP server library cannot produce.
// Given a script, connection n gets answer n (the last one again once the script is used up),
// and every request is recorded.
class CannedServer
{
public:
    explicit CannedServer(std::string response)
        : CannedServer(std::vector<std::string>{std::move(response)})
    {
    }
    explicit CannedServer(std::vector<std::string> script)
        : m_script(std::move(script))
    {
        m_socket = boundLoopbackSocket(&m_port);
        ::listen(m_socket, 8);
        m_thread = std::thread([this] { serve(); });
    }

    ~CannedServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }

    int port() const { return m_port; }
    // The requests received so far (request line and headers), in order.
    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{client, POLLIN, 0};
                if (::poll(&readable, 1, 2000) <= 0)
                    break;
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            std::string response;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                response = m_script.empty() ? std::string() : m_script[std::min(m_requests.size(), m_script.size() - 1)];
                m_requests.push_back(request);
            }
            if (!response.empty())
                ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    std::vector<std::string> m_script;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
