#pragma once

// A bare HTTP/1.0 client on a socket: the tests see exactly what goes over the wire (header order,
// a body cut short, a body that ends with the connection).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

namespace rawhttp {

struct Reply {
    bool complete = false; // the server closed the connection before the timeout
    int status = 0;
    std::string head;      // status line and headers, as sent
    std::string body;
    std::string header(const std::string &name) const
    {
        const std::string key = "\r\n" + name + ": ";
        const auto at = head.find(key);
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

inline Reply request(int port, const std::string &text, int timeoutMs = 5000)
{
    Reply reply;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return reply;
    }
    send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string all;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            reply.complete = n == 0;
            break;
        }
        all.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    const auto end = all.find("\r\n\r\n");
    reply.head = all.substr(0, end == std::string::npos ? all.size() : end + 2);
    reply.body = end == std::string::npos ? std::string() : all.substr(end + 4);
    if (all.size() > 12)
        reply.status = std::atoi(all.c_str() + 9);
    return reply;
}

inline Reply get(int port, const std::string &target, int timeoutMs = 5000)
{
    return request(port, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n", timeoutMs);
}

} // namespace rawhttp
