/*
 * Tests the WininetDown transfer object against loopback servers: the shared demo site of
 * SharedSiteTest, CannedServer scripts, KeepAliveServer, and sockets that refuse or never answer.
 * Each Engine test drives one WininetDown in a temporary folder with an empty pump. A Recorder
 * turns every signal into a short word, then DownloadToFile or DownLoadToText runs, and the test
 * checks the event list, the result, what sits at the target, and that no *.part file remains.
 * Cases disconnect every handler before the next case because m_wd outlives each case's Recorder,
 * whose lambdas hold its this.
 */
#include "net/wininetdown.h"
#include "net/tempfile.h"

#include "cannedserver.h"
#include "keepaliveserver.h"
#include "loopbacksocket.h"
#include "demoserver.h"
#include "sharedsitetest.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

using net::WininetDown;

namespace {

// Builds the body the demo site serves for count bytes, byte i being demosite::fileByte(i), so a
// saved file can be compared whole.
QByteArray expectedBytes(qint64 count)
{
    // Left uninitialised because the loop sets every byte.
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = char(demosite::fileByte(std::uint64_t(i)));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records every event as a short word: S<status>, P<finished>/<size>, E<code>, End<0|1>.
struct Recorder
{
    QStringList events;
    // The connections last as long as the transfer object, so each case disconnects them before
    // this Recorder goes out of scope.
    explicit Recorder(WininetDown &wd)
    {
        QObject::connect(&wd, &WininetDown::Status, [this](qint32 s) { events << QStringLiteral("S%1").arg(s); });
        // The third Progress argument is not recorded; "P1024/2500" means 1024 of 2500 bytes done.
        QObject::connect(&wd, &WininetDown::Progress, [this](double size, double done, double) {
            events << QStringLiteral("P%1/%2").arg(qint64(done)).arg(qint64(size));
        });
        QObject::connect(&wd, &WininetDown::Error, [this](qint32 e) { events << QStringLiteral("E%1").arg(e); });
        QObject::connect(&wd, &WininetDown::DownloadEnd, [this](bool ok) { events << QStringLiteral("End%1").arg(int(ok)); });
    }
};

// The statuses that open every transfer that reached a server; an unreachable server stops after
// S2 with E2.
const QStringList kOpened = {"S1", "S2", "S3", "S4"};

class Engine : public SharedSiteTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The default turn for the host does nothing; tests that stop from the pump replace it.
        m_wd.setPump([] {});
    }

    QString target(const QString &name = QStringLiteral("t.bin")) const { return m_dir.path() + '/' + name; }
    // Files of the folder that are a body's temporary file.
    QStringList temporaryFiles() const
    {
        // Hidden and System are included so dot-prefixed temporary names are counted as well.
        return QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
    WininetDown m_wd;
};

TEST_F(Engine, FileTransferRaisesEventsPerChunkAndSavesTheBody)
{
    Recorder rec(m_wd);
    m_wd.setURL(url("/files/a.rar?size=2500"));
    m_wd.setFilename(target());
    EXPECT_TRUE(m_wd.DownloadToFile());
    // At the default chunk size of 1024, a 2500-byte body is read as 1024, 1024 and 452 bytes, so
    // progress reads 1024, 2048 and 2500, each preceded by S5, and then S6 and End1.
    EXPECT_EQ(rec.events, (kOpened + QStringList{"S5", "P1024/2500", "S5", "P2048/2500", "S5", "P2500/2500", "S6", "End1"}));
    EXPECT_EQ(readFile(target()), expectedBytes(2500));
    EXPECT_EQ(temporaryFiles(), QStringList());
    EXPECT_FALSE(m_wd.Active());
}

TEST_F(Engine, ZeroLengthBodyEndsRightAfterTheRequest)
{
    // Both modes run on one object; the second pass shows that the first left nothing in its way.
    for (const bool toFile : {true, false}) {
        Recorder rec(m_wd);
        m_wd.setURL(url("/files/empty?size=0"));
        m_wd.setFilename(target("empty.bin"));
        if (toFile) {
            EXPECT_TRUE(m_wd.DownloadToFile());
            EXPECT_TRUE(QFileInfo(target("empty.bin")).isFile());
            EXPECT_EQ(QFileInfo(target("empty.bin")).size(), 0);
        } else {
            // An empty body gives the same empty text a failure gives, so only the events show
            // success here.
            EXPECT_EQ(m_wd.DownLoadToText(), QString());
        }
        EXPECT_EQ(rec.events, (kOpened + QStringList{"S6", "End1"})) << "to file " << toFile;
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, StopFromProgressKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    writeFile(target(), "an earlier complete file");
    Recorder rec(m_wd);
    // Stopping from the first Progress ends the transfer after the first chunk, which is recorded
    // as E4.
    QObject::connect(&m_wd, &WininetDown::Progress, [this] { m_wd.bStop(); });
    m_wd.setURL(url("/files/b.rar?size=10000"));
    m_wd.setFilename(target());
    EXPECT_FALSE(m_wd.DownloadToFile());
    EXPECT_EQ(rec.events, (kOpened + QStringList{"S5", "P1024/10000", "E4", "End0"}));
    EXPECT_EQ(readFile(target()), QByteArray("an earlier complete file"));
    EXPECT_EQ(temporaryFiles(), QStringList()); // nothing of the stopped body stays

    // The object serves the next transfer; the complete body replaces the old file.
    QObject::disconnect(&m_wd, &WininetDown::Progress, nullptr, nullptr);
    EXPECT_TRUE(m_wd.DownloadToFile());
    EXPECT_EQ(readFile(target()), expectedBytes(10000));
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(Engine, StopFromAnyHandlerEndsCleanlyAndTheObjectServesTheNextTransfer)
{
    // A stop during any of the opening statuses ends the transfer with E4 and End0 right after it.
    const QStringList stoppedEarly = kOpened + QStringList{"E4", "End0"};
    const struct {
        const char *stopAt; // the event whose handler calls bStop
        const char *query;
        QStringList tail;
    } cases[] = {
        {"S1", "size=3000", stoppedEarly},
        {"S2", "size=3000", stoppedEarly},
        {"S3", "size=3000", stoppedEarly},
        {"S4", "size=3000", stoppedEarly},
        {"E4", "size=5000&drop_after=1500", {"E4", "End0"}},
        {"End1", "size=0", kOpened + QStringList{"S6", "End1"}},
    };
    for (const bool toFile : {true, false}) {
        for (const auto &c : cases) {
            const std::string label = std::string(c.stopAt) + (toFile ? " file" : " text");
            QFile::remove(target());
            // Recreated for each case, so its list holds this case's events only.
            Recorder rec(m_wd);
            // Connected after the recorder, so it sees each event already recorded; it stops
            // twice, as a host may.
            const auto stopAt = [&] {
                // Qt calls the handlers in connection order, so last() is the event just raised.
                if (rec.events.last() == QLatin1String(c.stopAt)) {
                    m_wd.bStop();
                    m_wd.bStop();
                }
            };
            QObject::connect(&m_wd, &WininetDown::Status, stopAt);
            QObject::connect(&m_wd, &WininetDown::Error, stopAt);
            QObject::connect(&m_wd, &WininetDown::DownloadEnd, stopAt);
            m_wd.setURL(url("/files/c.rar?") + c.query);
            m_wd.setFilename(target());
            const bool success = toFile ? m_wd.DownloadToFile() : !m_wd.DownLoadToText().isEmpty();
            // In text mode the only successful case has an empty body, so !isEmpty() is false
            // there too; only the file mode can report success.
            EXPECT_EQ(success, toFile && c.tail.last() == QLatin1String("End1")) << label;
            ASSERT_GE(rec.events.size(), c.tail.size()) << label;
            // Only the tail is compared, since how many statuses come before the stop differs
            // between cases.
            EXPECT_EQ(rec.events.mid(rec.events.size() - c.tail.size()), c.tail) << label;
            EXPECT_FALSE(m_wd.Active()) << label;
            if (c.tail.last() != QLatin1String("End1")) {
                // The target was removed at the start of the case, so a stopped transfer must not
                // have made one.
                EXPECT_FALSE(QFileInfo::exists(target())) << label;
            }
            QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);

            // Nothing of the stopped transfer is left in the way of the next one.
            Recorder next(m_wd);
            m_wd.setURL(url("/files/c.rar?size=2500"));
            // The same object, straight after the stopped case, must run a whole transfer with
            // every status.
            EXPECT_TRUE(m_wd.DownloadToFile()) << label;
            EXPECT_EQ(next.events, (kOpened + QStringList{"S5", "P1024/2500", "S5", "P2048/2500", "S5", "P2500/2500", "S6", "End1"}))
                << label;
            EXPECT_EQ(readFile(target()), expectedBytes(2500)) << label;
            QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
        }
    }
}

TEST_F(Engine, StopFromThePumpWhileTheServerNeverAnswers)
{
    // Listening but never accepting: the connection opens, the request goes out, no answer
    // ever comes.
    int port = 0;
    // A backlog of four lets the connect succeed without any accept, so the request is sent and
    // never read.
    const int silent = boundLoopbackSocket(&port);
    ::listen(silent, 4);
    for (const bool toFile : {true, false}) {
        Recorder rec(m_wd);
        QElapsedTimer clock;
        // Stops once 200 ms have passed; the 3000 ms bound shows that waiting for an answer still
        // gives the pump its turns.
        m_wd.setPump([&] {
            if (clock.elapsed() > 200)
                m_wd.bStop();
        });
        m_wd.setURL(QStringLiteral("http://127.0.0.1:%1/files/x.rar").arg(port));
        m_wd.setFilename(target());
        clock.start();
        EXPECT_EQ(toFile ? m_wd.DownloadToFile() : !m_wd.DownLoadToText().isEmpty(), false);
        EXPECT_LT(clock.elapsed(), 3000);
        // The request was sent, so all four opening statuses come before the stop's E4.
        EXPECT_EQ(rec.events, (kOpened + QStringList{"E4", "End0"})) << "to file " << toFile;
        EXPECT_FALSE(QFileInfo::exists(target()));
        EXPECT_EQ(temporaryFiles(), QStringList());
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
    ::close(silent);
}

TEST_F(Engine, StopFromThePumpEndsAStalledBodyAtOnce)
{
    // While no byte arrives the wait still gives the host its turns, and a stop from one of
    // them ends the transfer before the next.
    Recorder rec(m_wd);
    qint64 received = 0;
    // received is updated only by Progress and reaches 3072 when the server stalls.
    QObject::connect(&m_wd, &WininetDown::Progress, [&](double, double done, double) { received = qint64(done); });
    constexpr int kTurnsBeforeStop = 10;
    int pumpsWhileStalled = 0;
    m_wd.setPump([&] {
        // Turns before the stall are not counted, so the count measures only the turns while no
        // byte arrives.
        if (received < 3072)
            return;
        if (++pumpsWhileStalled == kTurnsBeforeStop)
            m_wd.bStop();
    });
    m_wd.setURL(url("/files/stall.rar?size=100000&stall_after=3072"));
    m_wd.setFilename(target());
    EXPECT_FALSE(m_wd.DownloadToFile());
    EXPECT_EQ(received, 3072);
    EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E4", "End0"}));
    // Exactly ten: the turn that called bStop is the last one, so the wait did not ask the host
    // again.
    EXPECT_EQ(pumpsWhileStalled, kTurnsBeforeStop); // none after the stop
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(Engine, TheHostGetsATurnAfterEveryChunk)
{
    // The body is on hand long before it is read, so no wait for data gives the turns.
    QStringList events;
    QObject::connect(&m_wd, &WininetDown::Progress, [&] { events << QStringLiteral("P"); });
    m_wd.setPump([&] { events << QStringLiteral("pump"); });
    m_wd.setURL(url("/files/m.rar?size=20480"));
    m_wd.setFilename(target());
    ASSERT_TRUE(m_wd.DownloadToFile());
    // 20480 bytes at 1024 per chunk give 20 Progress events.
    ASSERT_EQ(events.count(QStringLiteral("P")), 20);
    // Turns before the first chunk, such as during connecting, are dropped so only turns after
    // chunks are checked.
    events.erase(events.begin(), std::find(events.begin(), events.end(), QStringLiteral("P")));
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i] == QLatin1String("P")) {
            // Each Progress must be followed directly by a pump turn, including the last one.
            EXPECT_TRUE(i + 1 < events.size() && events[i + 1] == QLatin1String("pump")) << i;
        }
    }
}

TEST_F(Engine, UnreachableServerIsError2AndCreatesNoFile)
{
    // Bound but not listening: the connection is refused, and the port stays taken.
    int refusedPort = 0;
    // Never listening: a connect gets a refusal at once.
    const int refusing = boundLoopbackSocket(&refusedPort);
    // Listening, never accepting, its queue filled: a further connection attempt times out.
    int fullPort = 0;
    const int full = boundLoopbackSocket(&fullPort);
    ::listen(full, 0);
    std::vector<int> fillers;
    // With a backlog of zero, these four non-blocking connects fill the accept queue without
    // waiting here, so a later connect hangs until its timeout.
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(fullPort));
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(filler);
    }

    const QString cases[] = {
        QStringLiteral("http://127.0.0.1:%1/files/x.rar").arg(refusedPort),
        QStringLiteral("http://no-such-host.invalid/x.rar"),
        QStringLiteral("http://127.0.0.1:%1/files/x.rar").arg(fullPort),
    };
    for (const QString &address : cases) {
        WininetDown wd;
        wd.setPump([] {});
        // 500 ms lets the full-queue case time out well inside the 5000 ms bound.
        wd.setConnectTimeout(500);
        Recorder rec(wd);
        wd.setURL(address);
        wd.setFilename(target());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(wd.DownloadToFile()) << address.toStdString();
        EXPECT_LT(clock.elapsed(), 5000);
        // Refusal, failed lookup and connect time-out all end alike, with S1, S2 and E2.
        EXPECT_EQ(rec.events, (QStringList{"S1", "S2", "E2"})) << address.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target()));
        EXPECT_EQ(temporaryFiles(), QStringList());
        // Text from an unreachable server is empty too.
        EXPECT_EQ(wd.DownLoadToText(), QString());
    }
    for (const int fd : fillers)
        ::close(fd);
    ::close(full);
    ::close(refusing);
}

TEST_F(Engine, MissingOrCutShortAnswersFailAndKeepTheOldFile)
{
    // An empty script gives no answer, which ends with E3 like an error status.
    CannedServer silent("");
    CannedServer shortBody("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    const struct {
        QString address;
        QString error;
        bool textToo; // DownLoadToText fails the same way
    } cases[] = {
        {url("/files/e.rar?status=404"), "E3", false},
        {url("/files/e.rar?status=500"), "E3", false},
        {QString::fromStdString(silent.root()) + "/x.rar", "E3", true},
        {url("/files/d.rar?size=5000&drop_after=1500"), "E4", true},
        {QString::fromStdString(shortBody.root()) + "/x.rar", "E4", true},
    };
    for (const auto &c : cases) {
        // Rewritten each case, so each case shows that the old file is kept on its own.
        writeFile(target(), "old");
        Recorder rec(m_wd);
        m_wd.setURL(c.address);
        m_wd.setFilename(target());
        EXPECT_FALSE(m_wd.DownloadToFile()) << c.address.toStdString();
        ASSERT_GE(rec.events.size(), 2);
        EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{c.error, "End0"})) << c.address.toStdString();
        EXPECT_EQ(readFile(target()), QByteArray("old"));
        EXPECT_EQ(temporaryFiles(), QStringList());
        // Error statuses are left out here because their page text is still returned (see
        // TextOfAnErrorPageIsStillReturned).
        if (c.textToo) {
            rec.events.clear();
            EXPECT_EQ(m_wd.DownLoadToText(), QString());
            EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{c.error, "End0"}));
        }
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, BodiesPastTheMaxFileSizeFailWithNoFile)
{
    const struct {
        QString address;
        qint64 cap;
        bool saved;
    } cases[] = {
        {url("/files/m.rar?size=5000"), 4999, false},           // announced too large
        {url("/files/m.rar?size=5000&nolength=1"), 4999, false}, // grows past the cap
        {url("/files/m.rar?size=5000"), 5000, true},
        {url("/files/m.rar?size=5000&nolength=1"), 0, true},     // 0: no cap
    };
    for (const auto &c : cases) {
        Recorder rec(m_wd);
        // The cap is set per case; 0 turns it off.
        m_wd.setMaxFileSize(c.cap);
        m_wd.setURL(c.address);
        m_wd.setFilename(target("m.rar"));
        EXPECT_EQ(m_wd.DownloadToFile(), c.saved) << c.address.toStdString() << " cap " << c.cap;
        if (c.saved) {
            EXPECT_EQ(readFile(target("m.rar")), expectedBytes(5000));
            // endingBound tells which limit ended a transfer; None after a saved body.
            EXPECT_EQ(m_wd.endingBound(), net::Bound::None);
        } else {
            EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E7", "End0"}));
            EXPECT_EQ(m_wd.endingBound(), net::Bound::FileSize);
        }
        // Lists every file, hidden ones included, so a refused body leaves neither target nor
        // temporary file.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  c.saved ? QStringList{"m.rar"} : QStringList{});
        QFile::remove(target("m.rar"));
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, TextLongerThanAPageFails)
{
    // One byte past the page limit, once announced and once only found while reading.
    const qint64 tooLong = net::kMaxPageBytes + 1;
    for (const QString &address : {url("/files/t.txt?size=%1").arg(tooLong), url("/files/t.txt?size=%1&nolength=1").arg(tooLong)}) {
        Recorder rec(m_wd);
        // Large chunks keep the read loop short for a body of this size.
        m_wd.setPakesize(1024 * 1024);
        m_wd.setURL(address);
        EXPECT_EQ(m_wd.DownLoadToText(), QString());
        EXPECT_EQ(m_wd.endingBound(), net::Bound::PageSize);
        // Unlike the file mode's E7, a page over its limit is reported as E4.
        EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E4", "End0"})) << address.toStdString();
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
    // Back to the default chunk size.
    m_wd.setPakesize(1024);
}

TEST_F(Engine, OnlyAWholeTwoHundredAnswerReplacesAFile)
{
    CannedServer noContent("HTTP/1.0 204 No Content\r\n\r\n");
    CannedServer notModified("HTTP/1.0 304 Not Modified\r\n\r\n");
    CannedServer nowhere("HTTP/1.0 302 Found\r\nContent-Type: text/html\r\nContent-Length: 12\r\n\r\n<a>moved</a>");
    CannedServer created("HTTP/1.0 201 Created\r\nContent-Length: 4\r\n\r\nbody");
    CannedServer empty("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    CannedServer emptyUntilClose("HTTP/1.0 200 OK\r\n\r\n");
    // None of these is a 200 with a whole body: 204, 304, 302, 201, and two empty 200 answers, one
    // with Content-Length 0 and one ended by the close.
    for (const CannedServer *server : {&noContent, &notModified, &nowhere, &created, &empty, &emptyUntilClose}) {
        writeFile(target(), "old");
        Recorder rec(m_wd);
        m_wd.setURL(QString::fromStdString(server->root()) + "/x.rar");
        m_wd.setFilename(target());
        EXPECT_FALSE(m_wd.DownloadToFile()) << server->root();
        EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E3", "End0"})) << server->root();
        EXPECT_EQ(readFile(target()), QByteArray("old"));
        EXPECT_EQ(temporaryFiles(), QStringList());
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }

    // A host that refuses empty bodies gets no file at all for one.
    QFile::remove(target());
    // With setRefuseEmptyBody, the empty 200 creates no file, and bodyBytes reads 0.
    m_wd.setRefuseEmptyBody(true);
    m_wd.setURL(QString::fromStdString(empty.root()) + "/x.rar");
    EXPECT_FALSE(m_wd.DownloadToFile());
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_EQ(m_wd.bodyBytes(), 0);
}

TEST_F(Engine, PlantedTemporaryNamesAreNeverFollowed)
{
    // A link where the old fixed temporary name was, one dangling and one to a file outside.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.path() + "/victim", "keep me");
    // a.rar.part links to an existing file outside the folder, which must keep its content.
    ASSERT_TRUE(QFile::link(outside.path() + "/victim", target("a.rar") + ".part"));
    // b.rar.part dangles, and following it would create "created" outside the folder.
    ASSERT_TRUE(QFile::link(outside.path() + "/created", target("b.rar") + ".part"));
    for (const char *name : {"a.rar", "b.rar"}) {
        m_wd.setURL(url("/files/p.rar?size=3000"));
        m_wd.setFilename(target(name));
        EXPECT_TRUE(m_wd.DownloadToFile()) << name;
        EXPECT_EQ(readFile(target(name)), expectedBytes(3000));
        // The transfer writes under another temporary name and replaces only the target, so both
        // links stay as they were.
        EXPECT_TRUE(QFileInfo(target(name) + ".part").isSymLink()); // untouched
    }
    EXPECT_EQ(readFile(outside.path() + "/victim"), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/created"));
}

TEST_F(Engine, TemporaryFilesAreUniqueBesideTheirTargetAndFitANameLimit)
{
    // 80 copies of a character that takes three bytes in UTF-8 make a 244-byte name with ".rar",
    // so the temporary suffix must still fit the 255-byte limit.
    for (const QString &name : {QStringLiteral("t.rar"), QString(80, QChar(0x4E2D)) + ".rar"}) {
        net::TempFile first(target(name));
        net::TempFile second(target(name));
        ASSERT_TRUE(first.open()) << name.toStdString();
        ASSERT_TRUE(second.open());
        // Two temporary files for one target must not share a path.
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(QFileInfo(first.path()).absolutePath(), m_dir.path());
        EXPECT_LE(QFileInfo(first.path()).fileName().toUtf8().size(), 255);
        ASSERT_TRUE(first.write("one", 3) && second.write("two", 3));
        const QString secondPath = second.path();
        // discard removes its file, and commit then puts "one" at the target.
        second.discard();
        EXPECT_FALSE(QFileInfo::exists(secondPath));
        EXPECT_TRUE(first.commit());
        EXPECT_EQ(readFile(target(name)), QByteArray("one"));
    }
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(Engine, BodiesThatDoNotFitTheFreeSpaceFailWithNoFile)
{
    qint64 free = 0;
    int probes = 0;
    // The probe must be asked about the target's folder; probes counts the calls so the test can
    // switch the value after the first.
    m_wd.setFreeSpaceProbe([&](const QString &folder) {
        EXPECT_EQ(folder, m_dir.path());
        ++probes;
        return free;
    });
    const struct {
        const char *path;
        qint64 freeBefore;  // free space when the body starts
        qint64 freeLater;   // from the second look on
        bool saved;
    } cases[] = {
        {"/files/f.rar?size=5000", net::kFreeSpaceReserve + 4999, net::kFreeSpaceReserve + 4999, false},
        {"/files/f.rar?size=5000", net::kFreeSpaceReserve + 5000, net::kFreeSpaceReserve + 5000, true},
        // Unannounced and the disk fills while it arrives.
        {"/files/f.rar?size=3000000&nolength=1", net::kFreeSpaceReserve * 2, net::kFreeSpaceReserve - 1, false},
        {"/files/f.rar?size=3000000&nolength=1", -1, -1, true}, // unknown free space: no check
    };
    for (const auto &c : cases) {
        writeFile(target(), "old");
        free = c.freeBefore;
        probes = 0;
        Recorder rec(m_wd);
        // Switches to freeLater at a chunk once the first probe has happened, so each look after
        // that sees the new value.
        QObject::connect(&m_wd, &WininetDown::Progress, [&] { if (probes > 0) free = c.freeLater; });
        m_wd.setURL(url(c.path));
        m_wd.setFilename(target());
        // The 3000000-byte bodies stand in for ones large enough to be probed more than once.
        EXPECT_EQ(m_wd.DownloadToFile(), c.saved) << c.path << " " << c.freeBefore;
        EXPECT_GE(probes, 1);
        if (!c.saved) {
            EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E7", "End0"}));
            EXPECT_EQ(m_wd.endingBound(), net::Bound::FreeSpace);
            EXPECT_EQ(readFile(target()), QByteArray("old"));
        }
        EXPECT_EQ(temporaryFiles(), QStringList());
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, SlowBodiesAndSilentServersFailAtTheMinimumRate)
{
    // Listens but never answers.
    int silentPort = 0;
    const int silent = boundLoopbackSocket(&silentPort);
    ::listen(silent, 4);
    const struct {
        QString address;
        const char *error;
    } cases[] = {
        {url("/files/slow.rar?size=200&chunk=2&delay_ms=500"), "E4"}, // 4 bytes a second
        {QStringLiteral("http://127.0.0.1:%1/x.rar").arg(silentPort), "E3"},
    };
    for (const auto &c : cases) {
        for (const bool toFile : {true, false}) {
            Recorder rec(m_wd);
            // Set before each run, as for every property of the shared object, so the case does
            // not rely on earlier state.
            m_wd.setMinBodyRate(1024, 300);
            m_wd.setURL(c.address);
            m_wd.setFilename(target());
            QElapsedTimer clock;
            clock.start();
            if (toFile)
                EXPECT_FALSE(m_wd.DownloadToFile());
            else
                EXPECT_EQ(m_wd.DownLoadToText(), QString());
            // The slow body gives 4 bytes a second against 1024, so it must fail well within five
            // seconds.
            EXPECT_LT(clock.elapsed(), 5000);
            // A silent server counts as SlowBody too, though its events end with E3 rather than
            // E4.
            EXPECT_EQ(m_wd.endingBound(), net::Bound::SlowBody) << c.address.toStdString();
            EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{c.error, "End0"})) << c.address.toStdString();
            EXPECT_FALSE(QFileInfo::exists(target()));
            EXPECT_EQ(temporaryFiles(), QStringList());
            QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
        }
    }
    ::close(silent);
}

TEST_F(Engine, TextOfAnErrorPageIsStillReturned)
{
    Recorder rec(m_wd);
    m_wd.setURL(url("/files/e.rar?status=404"));
    const QString text = m_wd.DownLoadToText();
    EXPECT_TRUE(text.contains("404")) << text.toStdString();
    // A 404 page still ends with S6 and End1 in text mode.
    EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"S6", "End1"}));
}

TEST_F(Engine, ReDownFalseRefusesOnlyAFileOfTheAnnouncedSize)
{
    const QByteArray sameSize(2500, 'x');
    const struct {
        bool reDown;
        QByteArray existing;
        bool result;
        QStringList tail;
        // Appended directly to the folder path, with no slash added.
        const char *name = nullptr; // after the folder; t.bin when null
    } cases[] = {
        {false, sameSize, false, {"E5", "End0"}},
        {false, QByteArray(10, 'x'), true, {"S6", "End1"}},
        {true, sameSize, true, {"S6", "End1"}},
        // Looked for under the normalised name.
        {false, sameSize, false, {"E5", "End0"}, "\\\\t.bin"},
    };
    for (const auto &c : cases) {
        // Rewritten each case, since the previous case may have replaced it.
        writeFile(target(), c.existing);
        Recorder rec(m_wd);
        m_wd.setReDown(c.reDown);
        m_wd.setURL(url("/files/f.rar?size=2500"));
        m_wd.setFilename(c.name ? m_dir.path() + c.name : target());
        EXPECT_EQ(m_wd.DownloadToFile(), c.result);
        EXPECT_EQ(rec.events.mid(rec.events.size() - 2), c.tail);
        EXPECT_EQ(readFile(target()), c.result ? expectedBytes(2500) : c.existing);
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, TargetFolderAndFileErrors)
{
    writeFile(target("blocker"), "a file where a folder should be");
    const struct {
        QString filename;
        QString normalised;
        QString error;
    } cases[] = {
        {"relative\\x.bin", "relative/x.bin", "E6"},
        {target("blocker") + "/inner/x.bin", target("blocker") + "/inner/x.bin", "E7"},
        {m_dir.path(), m_dir.path(), "E7"}, // a folder cannot be opened as a file
    };
    for (const auto &c : cases) {
        Recorder rec(m_wd);
        m_wd.setURL(url("/files/g.rar?size=100"));
        m_wd.setFilename(c.filename);
        EXPECT_FALSE(m_wd.DownloadToFile());
        EXPECT_EQ(rec.events, (kOpened + QStringList{c.error, "End0"})) << c.filename.toStdString();
        EXPECT_EQ(m_wd.Filename(), c.normalised);
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists("relative"));
    EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());
}

TEST_F(Engine, AFailedWriteIsError7AndLeavesTheOldFileAlone)
{
    // For a while no file of this process may grow past 64 KiB: writes beyond that fail.
    struct FileSizeLimit
    {
        rlimit old{};
        void (*oldHandler)(int) = nullptr;
        explicit FileSizeLimit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &old);
            // SIGXFSZ is ignored so a write past the limit returns an error instead of ending the
            // process.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = old;
            limited.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        // Puts the limit and handler back before the checks run, so gtest and readFile can write
        // and read freely.
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    writeFile(target(), "old");
    Recorder rec(m_wd);
    m_wd.setURL(url("/files/w.rar?size=300000"));
    m_wd.setFilename(target());
    bool result = true;
    {
        // 64 KiB cuts the 300000-byte body well before its end.
        const FileSizeLimit limit(64 * 1024);
        result = m_wd.DownloadToFile();
    }
    EXPECT_FALSE(result);
    ASSERT_GE(rec.events.size(), 2);
    EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"E7", "End0"}));
    EXPECT_EQ(readFile(target()), QByteArray("old"));
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(Engine, FilenameReadsBackNormalisedAndItsFoldersAreMade)
{
    m_wd.setURL(url("/files/h.rar?size=700"));
    // Backslashes become slashes, doubled slashes collapse, and the missing sub and deeper folders
    // are created.
    m_wd.setFilename(m_dir.path() + "\\sub//deeper\\h.rar");
    EXPECT_TRUE(m_wd.DownloadToFile());
    EXPECT_EQ(m_wd.Filename(), m_dir.path() + "/sub/deeper/h.rar");
    EXPECT_EQ(readFile(m_wd.Filename()), expectedBytes(700));
}

TEST_F(Engine, BodiesOfEveryShapeArriveWhole)
{
    const struct {
        const char *query;
        qint64 size;
        qint32 pakesize;
        double announced;
        int chunks;
    } cases[] = {
        {"size=3000&redirect=3", 3000, 1024, 3000, 3},
        {"size=5000&nolength=1", 5000, 1024, 1, 5}, // no Content-Length: FileSize gives 1
        {"size=5000&bigheaders=3000", 5000, 1024, 5000, 5},
        {"size=3145728", 3145728, 1024, 3145728, 3072},
        {"size=3145728&chunk=1000", 3145728, 65536, 3145728, 48},
        {"size=1500", 1500, 0, 1500, 2}, // a chunk size below 1 reads with the default
        {"size=5242880", 5242880, 3145728, 5242880, 2}, // a chunk of any size is one read
    };
    for (const auto &c : cases) {
        double announced = -1;
        int chunks = 0;
        // Reconnected each case; announced keeps the last Progress value.
        QObject::connect(&m_wd, &WininetDown::Progress, [&](double size, double, double) {
            announced = size;
            ++chunks;
        });
        m_wd.setPakesize(c.pakesize);
        m_wd.setURL(url("/files/i.rar?") + c.query);
        m_wd.setFilename(target());
        EXPECT_TRUE(m_wd.DownloadToFile()) << c.query;
        EXPECT_EQ(announced, c.announced) << c.query;
        EXPECT_TRUE(readFile(target()) == expectedBytes(c.size)) << c.query;
        EXPECT_EQ(chunks, c.chunks) << c.query;
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, LongResponseHeadersAreKeptWhole)
{
    QString length;
    // Read during Progress, while the transfer is active; afterwards the header is no longer
    // available.
    QObject::connect(&m_wd, &WininetDown::Progress, [&] { length = m_wd.GetHeader("content-length"); });
    m_wd.setURL(url("/files/j.rar?size=4321&bigheaders=5000"));
    EXPECT_FALSE(m_wd.DownLoadToText().isEmpty());
    EXPECT_EQ(length, QString("4321"));
    EXPECT_GT(m_wd.RawHeaders().size(), 5000);
    // The raw block separates lines with NUL and ends with two NULs.
    EXPECT_TRUE(m_wd.RawHeaders().endsWith(QByteArray("\0\0", 2)));
}

TEST_F(Engine, HeaderQueriesOfTheActiveTransfer)
{
    CannedServer canned("HTTP/1.0 200 OK\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "Content-Type: text/html\r\n"
                        "Date: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
                        "Server: canned/1\r\n"
                        "Last-Modified: Sun, 31 Dec 2023 10:00:00 GMT\r\n"
                        "content-length: 5\r\n"
                        "\r\n"
                        "hello");
    // Before any transfer FileSize is 0, and GetHeader answers "0".
    EXPECT_EQ(m_wd.FileSize(), 0); // before any transfer
    EXPECT_EQ(m_wd.GetHeader("Server"), QString("0"));

    const struct {
        const char *name;
        QString value;
    } cases[] = {
        {"content-type", "text/html"},
        {"CONTENT-TYPE", "text/html"},
        {"Date", "Mon, 01 Jan 2024 00:00:00 GMT"},
        {"server", "canned/1"},
        {"Last-Modified", "Sun, 31 Dec 2023 10:00:00 GMT"},
        {"Content-Length", ""}, // written in other letter case by the server: not found
        {"X-Content-Type-Options", "0"},
        {"Accept", "0"},
    };
    QStringList seen;
    QString whole;
    qint32 size = -1;
    QObject::connect(&m_wd, &WininetDown::Progress, [&] {
        for (const auto &c : cases)
            seen << m_wd.GetHeader(c.name);
        // An empty name returns the whole block: status line and headers, each ended by NUL, with
        // one more NUL at the end.
        whole = m_wd.GetHeader("");
        size = m_wd.FileSize();
    });
    m_wd.setURL(QString::fromStdString(canned.root()) + "/page");
    EXPECT_EQ(m_wd.DownLoadToText(), QString("hello"));
    ASSERT_EQ(seen.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(seen[i], cases[i].value) << cases[i].name;
    EXPECT_TRUE(whole.startsWith(QStringLiteral("HTTP/1.0 200 OK") + QChar(0) + "X-Content-Type-Options: nosniff" + QChar(0)));
    EXPECT_TRUE(whole.endsWith(QStringLiteral("content-length: 5") + QChar(0) + QChar(0)));
    // The lower-case content-length is not taken as the size, so FileSize gives 1, as for an
    // unannounced body.
    EXPECT_EQ(size, 1);
    // Once the transfer is over there is nothing to ask.
    EXPECT_EQ(m_wd.GetHeader("content-type"), QString("0"));
    // Once finished, the object answers as if no transfer had happened.
    EXPECT_EQ(m_wd.FileSize(), 0);
}

TEST_F(Engine, FileSizeIsTheAnnouncedLengthWhenItFitsIn32Bits)
{
    const struct {
        const char *written; // what follows the header's name
        const char *announced;
        qint32 size;
    } cases[] = {
        {": 5", "5", 5},
        {": 2147483647", "2147483647", 2147483647},
        {": 2147483648", "2147483648", 1},
        {": 3000000000", "3000000000", 1},
        // The block holds every header as "Name: value", however the server spaced it.
        {":2500", "2500", 2500},
        {":  \t 7 \t", "7", 7},
    };
    for (const auto &c : cases) {
        // Fewer bytes follow than announced; the size is read at the first chunk.
        CannedServer canned(std::string("HTTP/1.0 200 OK\r\nContent-Length") + c.written + "\r\n\r\nhello");
        qint32 size = -1;
        QString header;
        QObject::connect(&m_wd, &WininetDown::Progress, [&] {
            size = m_wd.FileSize();
            header = m_wd.GetHeader("CONTENT-LENGTH");
        });
        m_wd.setURL(QString::fromStdString(canned.root()) + "/f");
        m_wd.DownLoadToText();
        // 2147483648 and 3000000000 do not fit a qint32, so FileSize gives 1 for them.
        EXPECT_EQ(size, c.size) << c.announced;
        EXPECT_EQ(header, QString(c.announced));
        // The value is stored trimmed of spaces and tabs, between a NUL and a NUL.
        EXPECT_TRUE(m_wd.RawHeaders().contains(QByteArray("\0Content-Length: ", 17) + c.announced + '\0'));
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
}

TEST_F(Engine, RequestCarriesVerbBodyRefererAndFormType)
{
    const struct {
        const char *method;
        const char *postData;
        const char *referer;
        const char *firstLine;
        bool formType;
    } cases[] = {
        {"GET", "", "", "GET /echo HTTP/1.0", false},
        {"post", "a=1&b=%E4", "", "POST /echo HTTP/1.0", true},
        {"GET", "", "http://ref.example/page.html", "GET /echo HTTP/1.0", false},
        {"PUT", "x=y", "", "PUT /echo HTTP/1.0", false},
        {"", "", "", "GET /echo HTTP/1.0", false},
    };
    // Each case sets every request property, so nothing carries over from the previous one.
    for (const auto &c : cases) {
        m_wd.setMethod(c.method);
        m_wd.setPostData(c.postData);
        m_wd.setReferer(c.referer);
        m_wd.setCharset("utf-8");
        m_wd.setURL(url("/echo"));
        const QString echo = m_wd.DownLoadToText();
        const QStringList lines = echo.split('\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first().trimmed(), QString(c.firstLine));
        // The request uses HTTP/1.0, upper-cases the verb, sends GET when none is given, and
        // always sends the default user agent.
        EXPECT_TRUE(lines.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)")) << echo.toStdString();
        // The form type is sent only for POST with data; PUT with data gets none.
        EXPECT_EQ(lines.contains("Content-Type: application/x-www-form-urlencoded"), c.formType) << echo.toStdString();
        EXPECT_EQ(lines.contains(QString("Referer: ") + c.referer), *c.referer != 0) << echo.toStdString();
        // The echo ends with the blank line after the headers and the body as sent.
        EXPECT_TRUE(echo.endsWith(QString("\n\n") + c.postData)) << echo.toStdString();
    }
}

TEST_F(Engine, CookiesGoBothWaysPerAddress)
{
    m_wd.setCharset("utf-8");
    m_wd.setCookie("pref=abc");
    m_wd.setURL(url("/echo"));
    EXPECT_TRUE(m_wd.DownLoadToText().contains("Cookie: pref=abc"));

    m_wd.setCookie("");
    m_wd.setURL(url("/files/k?size=10&setcookie=sid:xyz"));
    EXPECT_FALSE(m_wd.DownLoadToText().isEmpty());
    const QString sid = m_wd.GetCookie("sid");
    // GetCookie returns "name=value" padded to 256 characters.
    EXPECT_EQ(sid.size(), 256);
    EXPECT_EQ(sid.trimmed(), QString("sid=xyz"));
    EXPECT_EQ(m_wd.GetCookie("nothing"), QString());

    m_wd.setURL(url("/echo"));
    const QString echo = m_wd.DownLoadToText();
    // The stored sid cookie goes out with the cookie set by hand.
    EXPECT_TRUE(echo.contains("sid=xyz")) << echo.toStdString();
    EXPECT_TRUE(echo.contains("pref=abc")) << echo.toStdString();

    // Another host name is another address.
    m_wd.setURL(QStringLiteral("http://localhost:%1/echo").arg(s_server->port()));
    EXPECT_EQ(m_wd.GetCookie("sid"), QString());
}

TEST_F(Engine, ChineseTextDecodesInItsCharset)
{
    const QString expected = QString::fromStdString(demosite::sampleChineseText());
    const struct {
        const char *served;
        const char *charset;
        qint32 pakesize;
    } cases[] = {
        {"gb2312", "gb2312", 1024},
        {"gb2312", "GB2312", 1}, // every character split between chunks
        {"gbk", "gbk", 3},
        {"utf-8", "utf-8", 2},
    };
    for (const auto &c : cases) {
        m_wd.setCharset(c.charset);
        // Chunk sizes 1, 2 and 3 split multi-byte characters across chunks, so decoding must carry
        // the partial bytes into the next chunk.
        m_wd.setPakesize(c.pakesize);
        m_wd.setURL(url("/text/sample?charset=") + c.served);
        EXPECT_EQ(m_wd.DownLoadToText(), expected) << c.served << " " << c.pakesize;
    }
}

TEST_F(Engine, SpeedIsKeptWhenAFullTransferHasNoChunk)
{
    EXPECT_EQ(m_wd.Speed(), 0);
    m_wd.setURL(url("/files/l?size=20000"));
    m_wd.DownLoadToText();
    const double speed = m_wd.Speed();
    EXPECT_GT(speed, 0);
    // A zero-length body has no chunk, so the previous speed stays.
    m_wd.setURL(url("/files/l?size=0"));
    m_wd.DownLoadToText();
    EXPECT_EQ(m_wd.Speed(), speed);
}

TEST_F(Engine, StopWithNothingUnderWayIsHarmless)
{
    Recorder rec(m_wd);
    // Called twice with nothing running; no event may be raised.
    m_wd.bStop();
    m_wd.bStop();
    EXPECT_FALSE(m_wd.Active());
    EXPECT_TRUE(rec.events.isEmpty());
}

const QStringList kWhole2500 = kOpened
    + QStringList{"S5", "P1024/2500", "S5", "P2048/2500", "S5", "P2500/2500", "S6", "End1"};

TEST_F(Engine, TransfersToOneHostShareAKeptConnectionAndEachRaisesEveryStatus)
{
    KeepAliveServer server(std::string(2500, 'k'));
    const QString root = QString::fromStdString(server.root());
    for (int i = 0; i < 3; ++i) {
        Recorder rec(m_wd);
        m_wd.setURL(root + QStringLiteral("/p%1").arg(i));
        m_wd.setFilename(target());
        EXPECT_TRUE(m_wd.DownloadToFile()) << i;
        // A kept connection must still raise every opening status, S1 to S4, on each transfer.
        EXPECT_EQ(rec.events, kWhole2500) << i;
        QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
    }
    // Another transfer object of the process draws from the same pool.
    WininetDown other;
    other.setPump([] {});
    other.setURL(root + QStringLiteral("/other"));
    EXPECT_EQ(other.DownLoadToText().size(), 2500);
    EXPECT_EQ(server.answers(), 4);
    // Four answers over one accepted connection.
    EXPECT_EQ(server.connections(), 1);
    const std::string request = server.lastRequest() + "\r\n";
    EXPECT_EQ(request.rfind("GET /other HTTP/1.0\r\n", 0), 0u) << request;
    // The request is HTTP/1.0 with Connection: Keep-Alive, so the server keeps the connection
    // open.
    EXPECT_NE(request.find("\r\nConnection: Keep-Alive\r\n"), std::string::npos) << request;
}

TEST_F(Engine, AKeptConnectionTheServerClosedNeverFailsATransfer)
{
    for (const auto hangUp : {KeepAliveServer::HangUp::WhenIdle, KeepAliveServer::HangUp::OnNextRequest}) {
        KeepAliveServer server(std::string(2500, 'k'), hangUp);
        for (int i = 0; i < 3; ++i) {
            Recorder rec(m_wd);
            m_wd.setURL(QString::fromStdString(server.root()) + QStringLiteral("/p%1").arg(i));
            m_wd.setFilename(target());
            EXPECT_TRUE(m_wd.DownloadToFile()) << int(hangUp) << " " << i;
            EXPECT_EQ(rec.events, kWhole2500) << int(hangUp) << " " << i;
            QObject::disconnect(&m_wd, nullptr, nullptr, nullptr);
            if (hangUp == KeepAliveServer::HangUp::WhenIdle) // the server hangs up meanwhile
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(server.answers(), 3);
        // Each hang-up forces a new connection, so three transfers use three, all without a
        // failure.
        EXPECT_EQ(server.connections(), 3);
    }
}

TEST_F(Engine, AnIpv6LiteralHostIsReached)
{
    demosite::DemoServer server;
    // A demo server of its own, listening on the IPv6 loopback.
    ASSERT_TRUE(server.start("::1"));
    Recorder rec(m_wd);
    m_wd.setURL(QStringLiteral("http://[::1]:%1/files/v6.rar?size=2500").arg(server.port()));
    m_wd.setFilename(target());
    EXPECT_TRUE(m_wd.DownloadToFile());
    EXPECT_EQ(rec.events, kWhole2500);
    EXPECT_EQ(readFile(target()), expectedBytes(2500));
}

TEST(WininetDownProperties, DefaultsAndParsedAddresses)
{
    WininetDown wd;
    EXPECT_EQ(wd.Version(), QString("Riruduv WininetDown 1.0.0"));
    EXPECT_EQ(wd.Method(), QString("GET"));
    EXPECT_EQ(wd.UserAgent(), QString("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"));
    EXPECT_EQ(wd.Charset(), QString("gb2312"));
    EXPECT_EQ(wd.Pakesize(), 1024);
    EXPECT_TRUE(wd.ReDown());
    EXPECT_FALSE(wd.IsUpload());
    // Defaults before any URL is set, with port 80.
    EXPECT_EQ(wd.ServerPort(), 80);
    EXPECT_TRUE(wd.URL().isEmpty() && wd.Filename().isEmpty() && wd.PostData().isEmpty());

    const struct {
        const char *url;
        const char *host;
        qint32 port;
        const char *path;
    } cases[] = {
        {"http://h/a/b.rar", "h", 80, "/a/b.rar"},
        {"HTTP://h:81", "h", 81, "/"},
        {"hTTp://Down.Example.COM/x", "Down.Example.COM", 80, "/x"},
        {"h", "h", 80, "/"},
        {"https://h/x", "h", 443, "/x"},
        {"HTTPS://h:8443/x?y=1", "h", 8443, "/x?y=1"},
        {"http://h:81:9/p", "h", 81, "/p"},
        {"http://h:81abc/p", "h", 81, "/p"},
        {"http://h/go?to=http://other/x", "h", 80, "/go?to=http://other/x"},
        {"", "h", 80, "/go?to=http://other/x"}, // an empty URL keeps the previous parse
        {"http://[::1]:8080/a", "::1", 8080, "/a"},
        {"http://[::1]/a", "::1", 80, "/a"},
        {"https://[fe80::1]", "fe80::1", 443, "/"},
    };
    for (const auto &c : cases) {
        wd.setURL(c.url);
        wd.ParseURL();
        EXPECT_EQ(wd.HostName(), QString(c.host)) << c.url;
        EXPECT_EQ(wd.ServerPort(), c.port) << c.url;
        EXPECT_EQ(wd.ObjectPath(), QString(c.path)) << c.url;
    }
}

} // namespace

namespace {

std::string answer(const std::string &head, const QByteArray &body)
{
    // A canned answer: head, blank line, body.
    return head + "\r\n\r\n" + body.toStdString();
}

bool hasHeader(const std::string &request, const std::string &line)
{
    // Matches a whole header line between CRLFs, so the request's first line never matches.
    return request.find("\r\n" + line + "\r\n") != std::string::npos;
}

} // namespace

// A cut body, then the answer to the next try: the kept bytes are continued only by a 206 that
// begins where they end, for the same entity; every other answer starts the body again.
TEST_F(Engine, ACutBodyResumesFromItsKeptBytesOnlyForTheSameEntity)
{
    const QByteArray body = expectedBytes(1000);
    // The first 400 of 1000 bytes, with ETag "e1"; the cut leaves a kept temporary file.
    const std::string cut = answer("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nETag: \"e1\"", body.left(400));
    const std::string whole = answer("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nETag: \"e2\"", body);
    // A 206 from byte 400 for the same ETag, which continues the kept bytes.
    const std::string rest = answer("HTTP/1.0 206 Partial Content\r\nContent-Length: 600\r\nETag: \"e1\"\r\n"
                                    "Content-Range: bytes 400-999/1000",
                                    body.mid(400));
    const struct {
        const char *name;
        std::vector<std::string> script;
        std::vector<bool> results; // of the tries, one per script entry
        // Header lines separated by "|", all of which must appear in the second request.
        const char *askedRange;    // the second request's Range/If-Range, or none
        qint64 resumed;            // resumedBytes() of the last try
    } cases[] = {
        {"the rest", {cut, rest}, {false, true}, "Range: bytes=400-|If-Range: \"e1\"", 400},
        {"the whole body again", {cut, whole}, {false, true}, "Range: bytes=400-|If-Range: \"e1\"", 0},
        {"a range from elsewhere, then the whole",
         {cut, answer("HTTP/1.0 206 Partial Content\r\nContent-Length: 1000\r\nContent-Range: bytes 0-999/1000", body), whole},
         {false, false, true}, "Range: bytes=400-|If-Range: \"e1\"", 0},
        {"another entity's rest, then the whole",
         {cut, answer("HTTP/1.0 206 Partial Content\r\nContent-Length: 600\r\nETag: \"e9\"\r\nContent-Range: bytes 400-999/1000",
                      body.mid(400)),
          whole},
         {false, false, true}, "Range: bytes=400-|If-Range: \"e1\"", 0},
        {"Last-Modified for a weak ETag",
         {answer("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nETag: W/\"w\"\r\nLast-Modified: Tue, 14 Mar 2008 08:00:00 GMT",
                 body.left(400)),
          rest},
         {false, true}, "Range: bytes=400-|If-Range: Tue, 14 Mar 2008 08:00:00 GMT", 400},
        {"no validator",
         {answer("HTTP/1.0 200 OK\r\nContent-Length: 1000", body.left(400)), whole}, {false, true}, nullptr, 0},
        {"a 503 between keeps the bytes", {cut, answer("HTTP/1.0 503 Busy\r\nContent-Length: 0", {}), rest},
         {false, false, true}, "Range: bytes=400-|If-Range: \"e1\"", 400},
    };
    // Resuming is off by default, see KeptBytesGoWhenAnotherTargetIsFetchedOrResumeIsOff.
    m_wd.setResume(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(c.script);
        QFile::remove(target());
        m_wd.setURL(QString::fromStdString(server.root()) + "/p.rar");
        // The filename is set before each try, as a host retrying would.
        for (size_t i = 0; i < c.results.size(); ++i) {
            m_wd.setFilename(target());
            EXPECT_EQ(m_wd.DownloadToFile(), c.results[i]) << i;
        }
        // Whatever path the tries took, the target must end up holding the whole body.
        EXPECT_EQ(readFile(target()), body);
        EXPECT_EQ(m_wd.resumedBytes(), c.resumed);
        EXPECT_EQ(temporaryFiles(), QStringList());
        const std::vector<std::string> requests = server.requests();
        // One request per try, so the server received exactly the scripted tries.
        ASSERT_EQ(requests.size(), c.results.size());
        if (c.askedRange) {
            const QStringList lines = QString::fromUtf8(c.askedRange).split('|');
            for (const QString &line : lines)
                EXPECT_TRUE(hasHeader(requests[1], line.toStdString())) << requests[1];
        } else {
            EXPECT_EQ(requests[1].find("Range:"), std::string::npos) << requests[1];
        }
        // The try after an unusable range answer asks for the whole body.
        if (c.results.size() == 3 && c.resumed == 0) {
            EXPECT_EQ(requests[2].find("Range:"), std::string::npos) << requests[2];
        }
    }
}

TEST_F(Engine, KeptBytesGoWhenAnotherTargetIsFetchedOrResumeIsOff)
{
    const QByteArray body = expectedBytes(1000);
    CannedServer server(answer("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nETag: \"e1\"", body.left(400)));
    m_wd.setURL(QString::fromStdString(server.root()) + "/p.rar");
    m_wd.setFilename(target());
    // Off (the default): a cut body leaves nothing.
    EXPECT_FALSE(m_wd.DownloadToFile());
    EXPECT_EQ(temporaryFiles(), QStringList());
    m_wd.setResume(true);
    m_wd.setFilename(target());
    EXPECT_FALSE(m_wd.DownloadToFile());
    // Resuming on: the 400 received bytes stay in one temporary file.
    ASSERT_EQ(temporaryFiles().size(), 1);
    EXPECT_EQ(QFileInfo(m_dir.path() + '/' + temporaryFiles().first()).size(), 400);
    // A transfer to another file drops them; so does discardPartial.
    m_wd.setURL(url("/files/other?size=10"));
    m_wd.setFilename(target(QStringLiteral("other.bin")));
    // A transfer to other.bin drops the kept bytes of t.bin.
    EXPECT_TRUE(m_wd.DownloadToFile());
    EXPECT_EQ(temporaryFiles(), QStringList());
    m_wd.setURL(QString::fromStdString(server.root()) + "/p.rar");
    m_wd.setFilename(target());
    EXPECT_FALSE(m_wd.DownloadToFile());
    EXPECT_EQ(temporaryFiles().size(), 1);
    // discardPartial drops kept bytes with no transfer.
    m_wd.discardPartial();
    EXPECT_EQ(temporaryFiles(), QStringList());
}
