#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {
struct CookieJar;
class HttpSession;
class WininetDown;
}

namespace crawl {

// Worker threads for parallel downloads: each has its own transfer object (and with it its own
// kept-alive connections, so a host gets at most one connection per worker) and its own session
// for pages (keeping its cookies in the store given). A task runs on a worker and returns a completion, which runs on the owner's thread
// when the owner collects it: all bookkeeping stays on one thread.
//
// Contract:
// - Constructed, fed and collected on one thread (the owner's). The destructor stops every
//   transfer and waits for the workers.
// - A task must end soon once stopping() is true: a transfer object's pump ends its transfer then.
class TransferPool
{
public:
    struct Worker
    {
        net::WininetDown *wd = nullptr;
        net::HttpSession *pages = nullptr;
    };
    using Completion = std::function<void()>;
    using Task = std::function<Completion(Worker &)>;
    // Prepares each worker's transfer object once, on that worker's thread.
    using Setup = std::function<void(net::WininetDown &)>;

    TransferPool(int workers, std::shared_ptr<net::CookieJar> cookies, Setup setup);
    ~TransferPool();
    TransferPool(const TransferPool &) = delete;
    TransferPool &operator=(const TransferPool &) = delete;

    void submit(Task task);
    // Runs the completions of finished tasks, waiting at most ms for the first. Returns how many ran.
    int collect(int ms);
    // Tasks submitted whose completion has not run yet.
    int pending() const { return m_pending; }
    // Tasks a worker is running now.
    int running() const { return m_running.load(); }
    // Ends every transfer under way and makes the remaining tasks' transfers end at once.
    void stop() { m_stopping.store(true); }
    bool stopping() const { return m_stopping.load(); }

private:
    void work(const Setup &setup);

    std::shared_ptr<net::CookieJar> m_cookies;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Task> m_tasks;
    std::deque<Completion> m_completions;
    bool m_closing = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_running{0};
    int m_pending = 0;
    std::vector<std::thread> m_workers;
};

} // namespace crawl
