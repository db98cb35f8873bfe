/*
 * Runs tasks on a fixed set of worker threads, each with its own transfer object and page session.
 * submit() queues a task and counts it as pending. A worker runs it outside the lock and queues
 * its completion. collect() runs the queued completions on the caller's thread. The destructor
 * drops queued tasks, raises stopping and joins every worker.
 */
#include "crawl/transferpool.h"

#include "net/httpsession.h"
#include "net/wininetdown.h"

#include <chrono>

namespace crawl {

TransferPool::TransferPool(int workers, std::shared_ptr<net::CookieJar> cookies, Setup setup)
    : m_cookies(std::move(cookies))
{
    // At least one worker, even for a count of zero or less.
    for (int i = 0; i < qMax(workers, 1); ++i)
        m_workers.emplace_back([this, setup] { work(setup); });
}

TransferPool::~TransferPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        m_stopping.store(true);
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void TransferPool::submit(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        ++m_pending;
    }
    m_wake.notify_one();
}

int TransferPool::collect(int ms)
{
    std::deque<Completion> ready;
    {
        std::unique_lock lock(m_mutex);
        // Returns at once when completions already wait; the swap takes them all, so they run
        // after the lock is released.
        m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_completions.empty(); });
        ready.swap(m_completions);
    }
    for (Completion &completion : ready) {
        --m_pending;
        if (completion)
            completion();
    }
    return int(ready.size());
}

void TransferPool::work(const Setup &setup)
{
    // Both live on this thread: their connections are this worker's own.
    net::WininetDown wd;
    net::HttpSession pages(m_cookies);
    // Runs on this thread during a transfer, turning the pool's stop flag into this transfer's
    // stop.
    wd.setPump([this, &wd] {
        if (m_stopping.load())
            wd.bStop();
    });
    if (setup)
        setup(wd);
    Worker worker{&wd, &pages};
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
            // Closing wins over queued tasks: the worker exits without taking another.
            if (m_closing)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            ++m_running;
        }
        Completion completion = task(worker);
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
            m_completions.push_back(std::move(completion));
        }
        m_done.notify_all();
    }
}

} // namespace crawl
